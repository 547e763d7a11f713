#pragma once
// Answers message boxes in tests through the same handler the programs install.
#include "platform/MessageBox.h"

#include <vector>

// Records every box and answers each with `answer` (or the box's first button); the handler
// that was in place before comes back when the recorder goes.
class MsgBoxRecorder {
public:
    explicit MsgBoxRecorder(int answer = 0) : m_answer(answer), m_previous(msgBoxHandler())
    {
        setMsgBoxHandler([this](const MsgBoxCall& call) {
            m_calls.push_back(call);
            return m_answer ? m_answer : call.answers().front();
        });
    }
    ~MsgBoxRecorder() { setMsgBoxHandler(m_previous); }
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    const std::vector<MsgBoxCall>& calls() const { return m_calls; }
    void setAnswer(int answer) { m_answer = answer; }

private:
    std::vector<MsgBoxCall> m_calls;
    int m_answer;
    MsgBoxHandler m_previous;
};
