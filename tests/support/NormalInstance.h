#pragma once
// A normal instance as a later start meets it: its handoff listener in a thread of its own,
// answering that its window stands at `frame`.
#include "platform/SingleInstance.h"

#include <QThread>

class NormalInstance {
public:
    explicit NormalInstance(QRect frame)
    {
        m_server = new HandoffServer([](const QString&) { return true; });
        m_server->setLocator([frame] { return frame; });
        m_server->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_server, [this] { m_server->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~NormalInstance()
    {
        m_thread.quit();
        m_thread.wait();
    }
    NormalInstance(const NormalInstance&) = delete;
    NormalInstance& operator=(const NormalInstance&) = delete;

private:
    QThread m_thread;
    HandoffServer* m_server;
};
