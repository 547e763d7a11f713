#pragma once
// One normal Cirrodyn per user. Every instance holds a shared lock on one file in the user's
// runtime folder, so a start learns whether any instance runs; the normal instance alone holds
// the claim beside it and listens on a local socket there, where a later start hands over its
// race log path.
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The socket and lock file names of Cirrodyn's instances in the user's runtime folder.
QString instanceSocketPath(const QString& name = QStringLiteral("cirrodyn"));

// Held for the lifetime of an instance, normal or display-only.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name = QStringLiteral("cirrodyn"));
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Another instance of this user held the lock when this one was taken.
    bool othersRunning() const { return m_others; }

private:
    int m_fd = -1;
    bool m_others = false;
};

// Held by the normal instance for its lifetime (an exclusive lock beside the socket), taken
// before it listens: a start that finds it held knows that the normal instance runs or is
// starting, so two starts never both become it. A display-only instance never takes it.
class NormalInstanceClaim {
public:
    explicit NormalInstanceClaim(const QString& name = QStringLiteral("cirrodyn"));
    ~NormalInstanceClaim();
    NormalInstanceClaim(const NormalInstanceClaim&) = delete;
    NormalInstanceClaim& operator=(const NormalInstanceClaim&) = delete;
    // Takes the claim unless another instance holds it; true while this one holds it.
    bool tryTake();
    bool held() const { return m_held; }

private:
    QString m_name;
    int m_fd = -1;
    bool m_held = false;
};

enum class HandoffResult {
    Taken,        // the normal instance took the path and opens it
    Refused,      // it answered but takes no paths, or none since its stop began
    NoListener,   // no normal instance listens, or it did not answer in time: it never opens it
    OtherVersion, // the normal instance is of another build, which speaks another handoff: it
                  // never opens it
};

// Sends path, whole and unchanged, to the normal instance and waits for its answer, for at most
// timeoutMs in all. Once this has given up, the instance drops the path when it reads it.
HandoffResult handOffPath(const QString& path, int timeoutMs = 5000,
                          const QString& name = QStringLiteral("cirrodyn"));

enum class StartRole {
    Normal,       // this start took the claim: it is the normal instance and opens the path
    HandedOver,   // the normal instance took the path
    NoAnswer,     // the normal instance held the claim but took no path within the wait
    OtherVersion, // the normal instance is of another build: it takes no path of this one
};

// A start with a path: takes the claim when it is free, else hands the path to the instance
// that holds it. While that one is still starting (not listening yet, or not answering yet), or
// ending, the start waits and tries again, for at most waitMs; it never becomes a second normal
// instance meanwhile.
StartRole claimOrHandOff(NormalInstanceClaim& claim, const QString& path, int waitMs = 20000,
                         const QString& name = QStringLiteral("cirrodyn"));

// Where the normal instance's window stands (its frame, in desktop pixels); nothing when no
// normal instance answers.
std::optional<QRect> askWhereNormalInstanceStands(int timeoutMs = 2000,
                                                  const QString& name = QStringLiteral("cirrodyn"));

// The normal instance's end of the handoff. Only connections of the same user are served.
class HandoffServer : public QObject {
    Q_OBJECT
public:
    // Takes a path that its sender has handed over for good; runs on the window thread. A
    // server without one refuses paths.
    using Receiver = std::function<void(const QString& path)>;

    explicit HandoffServer(Receiver receiver, QObject* parent = nullptr);
    // Who takes the paths from here on (the window, once it is there).
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    // Answers where the instance's window stands.
    void setLocator(std::function<QRect()> locator) { m_locator = std::move(locator); }
    // Runs right after a sender was told the instance is ready for its path, before its go is
    // read: a seam for what happens between the two steps.
    void setOnReady(std::function<void()> onReady) { m_onReady = std::move(onReady); }
    ~HandoffServer() override;

    // Listens on the socket of name; a socket left by an instance that died is replaced.
    bool listen(const QString& name = QStringLiteral("cirrodyn"));
    bool isListening() const;
    void close();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    Receiver m_receiver;
    std::function<QRect()> m_locator;
    std::function<void()> m_onReady;
    QLocalServer* m_server;
};
