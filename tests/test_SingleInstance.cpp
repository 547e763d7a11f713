// One normal Cirrodyn per user: the instance lock and the path handoff between two starts.
#include "platform/SingleInstance.h"
#include "support/LinkTestSupport.h"
#include "support/OtherBuilds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>

using linktest::waitFor;

namespace {
// A socket name of its own for each test, so tests in any order never meet.
QString freshName()
{
    return "test-" + QUuid::createUuid().toString(QUuid::Id128);
}

// Hands path over from another thread, as a second start would, while this one serves.
HandoffResult handOffFromAnotherStart(const QString& path, const QString& name,
                                      int timeoutMs = 5000)
{
    std::atomic<bool> done{false};
    HandoffResult result = HandoffResult::NoListener;
    std::thread sender([&] {
        result = handOffPath(path, timeoutMs, name);
        done = true;
    });
    waitFor([&] { return done.load(); }, timeoutMs * 3);
    sender.join();
    return result;
}
} // namespace

TEST(SingleInstance, EveryPathArrivesWholeAndUnchanged)
{
    const QString name = freshName();
    QStringList received;
    HandoffServer server([&](const QString& path) {
        received << path;
        return true;
    });
    ASSERT_TRUE(server.listen(name));
    const QString cases[] = {
        "/home/racer/logs/2026-06-01.qrl",
        "/home/racer/race logs/with  two  blanks .qrl",
        "\"/home/racer/quoted path.qrl\"",
        QString::fromUtf8("/home/racer/Läufe/Früh – № 7 🏁.qrl"),
        "relative/log.qrl",
        QString(5000, QLatin1Char('x')),
    };
    for (const QString& path : cases)
        EXPECT_EQ(handOffFromAnotherStart(path, name), HandoffResult::Taken)
            << path.left(40).toStdString();
    // Each is taken when the sender's go comes in, after the sender is done.
    waitFor([&] { return received.size() >= qsizetype(std::size(cases)); });
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(received[int(i)], cases[i]);
}

TEST(SingleInstance, TheSenderLearnsWhetherThePathWasTaken)
{
    const struct {
        bool listening;
        bool takes;
        bool stopsWhenReady; // its stop begins after it said ready, before it read the go
        HandoffResult expected;
    } cases[] = {
        {true, true, false, HandoffResult::Taken},
        {true, false, false, HandoffResult::Refused},
        {true, true, true, HandoffResult::Refused},
        {false, false, false, HandoffResult::NoListener},
    };
    for (const auto& c : cases) {
        const QString name = freshName();
        QStringList received;
        // A server with nobody to take paths refuses them.
        HandoffServer server(c.takes ? HandoffServer::Receiver(
                                 [&received](const QString& path) { received << path; })
                                     : HandoffServer::Receiver());
        if (c.stopsWhenReady)
            server.setOnReady([&server] { server.setReceiver(nullptr); });
        if (c.listening) {
            ASSERT_TRUE(server.listen(name));
        }
        const HandoffResult result = handOffFromAnotherStart("/tmp/a.qrl", name, 2000);
        EXPECT_EQ(result, c.expected) << c.listening << c.takes << c.stopsWhenReady;
        // The sender's word is the truth: taken means received, anything else means not.
        EXPECT_EQ(received.size(), result == HandoffResult::Taken ? 1 : 0)
            << c.listening << c.takes << c.stopsWhenReady;
    }
}

TEST(SingleInstance, OnlyOneListensAndALeftoverSocketIsReplaced)
{
    const QString name = freshName();
    {
        HandoffServer first([](const QString&) { return true; });
        ASSERT_TRUE(first.listen(name));
        HandoffServer second([](const QString&) { return true; });
        EXPECT_FALSE(second.listen(name)) << "a second normal instance took over the handoff";
        // Reachable by this user alone.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(instanceSocketPath(name)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u);
    }
    // An instance that died left its socket file: the next start listens all the same.
    QFile leftover(instanceSocketPath(name));
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    HandoffServer next([](const QString&) { return true; });
    EXPECT_TRUE(next.listen(name));
    EXPECT_EQ(handOffFromAnotherStart("/tmp/b.qrl", name), HandoffResult::Taken);
}

TEST(SingleInstance, GarbledTalkIsDroppedAndTheServerGoesOn)
{
    const QString name = freshName();
    QStringList received;
    HandoffServer server([&](const QString& path) {
        received << path;
        return true;
    });
    ASSERT_TRUE(server.listen(name));
    const QByteArray garbage[] = {
        QByteArray("GET / HTTP/1.0\r\n\r\n"),
        QByteArray("CDH3\x7f\xff\xff\xff", 8), // claims two gigabytes
    };
    for (const QByteArray& bytes : garbage) {
        QLocalSocket socket;
        socket.connectToServer(instanceSocketPath(name));
        ASSERT_TRUE(socket.waitForConnected(testenv::kPatienceMs));
        socket.write(bytes);
        socket.flush();
        EXPECT_TRUE(waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(handOffFromAnotherStart("/tmp/c.qrl", name), HandoffResult::Taken);
    waitFor([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QStringList{"/tmp/c.qrl"});
}

TEST(SingleInstance, TheLockTellsALaterStartThatOneRuns)
{
    const QString name = freshName();
    {
        const InstanceLock first(name);
        EXPECT_FALSE(first.othersRunning());
        const InstanceLock second(name);
        EXPECT_TRUE(second.othersRunning());
        const InstanceLock third(name);
        EXPECT_TRUE(third.othersRunning());
    }
    // All gone: the next start is alone again.
    const InstanceLock again(name);
    EXPECT_FALSE(again.othersRunning());
}

TEST(SingleInstance, ALaterStartLearnsWhereTheNormalInstanceStands)
{
    const QString name = freshName();
    EXPECT_FALSE(askWhereNormalInstanceStands(500, name).has_value()); // nobody listens
    HandoffServer server([](const QString&) { return true; });
    ASSERT_TRUE(server.listen(name));
    auto ask = [&] {
        std::optional<QRect> where;
        std::atomic<bool> done{false};
        std::thread later([&] {
            where = askWhereNormalInstanceStands(2000, name);
            done = true;
        });
        waitFor([&] { return done.load(); }, 6000);
        later.join();
        return where;
    };
    EXPECT_FALSE(ask().has_value()); // it does not know
    server.setLocator([] { return QRect(-1500, 2400, 1024, 720); });
    EXPECT_EQ(ask(), std::optional<QRect>(QRect(-1500, 2400, 1024, 720)));
}

TEST(SingleInstance, TheClaimOfTheNormalInstanceIsHeldByOneStartAtATime)
{
    const QString name = freshName();
    std::optional<NormalInstanceClaim> first(std::in_place, name);
    NormalInstanceClaim second(name);
    EXPECT_TRUE(first->tryTake());
    EXPECT_TRUE(first->held());
    EXPECT_FALSE(second.tryTake());
    EXPECT_FALSE(second.held());
    // The shared lock of every instance is another lock: it does not stand in the way.
    const InstanceLock running(name);
    first.reset(); // the normal instance ended
    EXPECT_TRUE(second.tryTake());
}

namespace {
// A start with a path, in another thread, while this one plays the normal instance.
class LaterStart {
public:
    LaterStart(const QString& path, const QString& name, int waitMs)
        : m_claim(name), m_thread([this, path, name, waitMs] {
              m_timer.start();
              m_role = claimOrHandOff(m_claim, path, waitMs, name);
              m_took = m_timer.elapsed();
              m_done = true;
          })
    {
    }
    ~LaterStart() { m_thread.join(); }
    // The start's role once it has one; nothing when it has not decided within ms.
    std::optional<StartRole> role(int ms)
    {
        if (!waitFor([this] { return m_done.load(); }, ms))
            return std::nullopt;
        return m_role;
    }
    qint64 took() const { return m_took; }
    bool holdsClaim() const { return m_claim.held(); }

private:
    NormalInstanceClaim m_claim;
    QElapsedTimer m_timer;
    StartRole m_role = StartRole::NoAnswer;
    qint64 m_took = 0;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
} // namespace

TEST(SingleInstance, AStartWaitsForTheNormalInstanceStillStartingAndHandsItsPathOverOnce)
{
    // The normal instance holds the claim; it listens only later (behind its splash), or
    // listens but serves no events for a while (loading, or its splash's pause).
    const struct {
        const char* what;
        int listensAfterMs;
        int busyAfterListeningMs;
    } cases[] = {
        {"not listening yet", 400, 0},
        {"listening, not answering yet", 0, 1500},
        {"both", 300, 1500},
    };
    for (const auto& c : cases) {
        const QString name = freshName();
        NormalInstanceClaim normal(name);
        ASSERT_TRUE(normal.tryTake());
        QStringList received;
        HandoffServer server([&](const QString& path) {
            received << path;
            return true;
        });
        LaterStart later("/home/racer/logs/run 1.qrl", name, 10000);
        if (c.listensAfterMs > 0)
            QThread::msleep(c.listensAfterMs);
        ASSERT_TRUE(server.listen(name)) << c.what;
        if (c.busyAfterListeningMs > 0)
            QThread::msleep(c.busyAfterListeningMs);
        EXPECT_EQ(later.role(10000), std::optional(StartRole::HandedOver)) << c.what;
        EXPECT_FALSE(later.holdsClaim()) << c.what;
        waitFor([&] { return !received.isEmpty(); });
        EXPECT_EQ(received, QStringList{"/home/racer/logs/run 1.qrl"}) << c.what;
    }
}

TEST(SingleInstance, AStartBecomesTheNormalInstanceWhenTheClaimIsFreeOrFreedMeanwhile)
{
    const QString name = freshName();
    {
        LaterStart alone("/tmp/a.qrl", name, 5000);
        EXPECT_EQ(alone.role(5000), std::optional(StartRole::Normal));
        EXPECT_TRUE(alone.holdsClaim());
    }
    // The normal instance ends while the start waits for it: the start takes its place.
    std::optional<NormalInstanceClaim> ending(std::in_place, name);
    ASSERT_TRUE(ending->tryTake());
    LaterStart later("/tmp/b.qrl", name, 10000);
    EXPECT_EQ(later.role(300), std::nullopt) << "it went on while the claim was held";
    ending.reset();
    EXPECT_EQ(later.role(10000), std::optional(StartRole::Normal));
    EXPECT_TRUE(later.holdsClaim());
}

TEST(SingleInstance, AStartWhoseNormalInstanceNeverAnswersGivesUpAfterItsWait)
{
    const QString name = freshName();
    NormalInstanceClaim normal(name);
    ASSERT_TRUE(normal.tryTake());
    for (bool listening : {false, true}) {
        // Listening on this thread, which serves nothing while the start runs on it.
        HandoffServer server([](const QString&) { return true; });
        if (listening) {
            ASSERT_TRUE(server.listen(name));
        }
        NormalInstanceClaim claim(name);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(claimOrHandOff(claim, "/tmp/c.qrl", 700, name), StartRole::NoAnswer) << listening;
        EXPECT_GE(waited.elapsed(), 700) << listening;
        // Far below the 20 s a start waits by default: it kept to the wait it was given.
        EXPECT_LT(waited.elapsed(), 15000) << listening;
        EXPECT_FALSE(claim.held()) << listening;
    }
}

TEST(SingleInstance, APathWhoseSenderGaveUpIsNeverTaken)
{
    const QString name = freshName();
    NormalInstanceClaim normal(name);
    ASSERT_TRUE(normal.tryTake());
    QStringList received;
    HandoffServer server([&](const QString& path) { received << path; });
    ASSERT_TRUE(server.listen(name));
    // The instance serves nothing while the start waits on this thread (stopped, or busy).
    NormalInstanceClaim claim(name);
    ASSERT_EQ(claimOrHandOff(claim, "/tmp/given up.qrl", 500, name), StartRole::NoAnswer);
    // It runs again: the path in its socket is dropped; a later start's is taken.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(received.isEmpty()) << received.join('|').toStdString();
    EXPECT_EQ(handOffFromAnotherStart("/tmp/later.qrl", name), HandoffResult::Taken);
    waitFor([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QStringList{"/tmp/later.qrl"});
}

TEST(SingleInstance, ThePathIsTakenOnlyWhenItsSenderSaysGoAfterTheInstanceIsReady)
{
    // As the bytes travel: the path, the instance's "R", then the sender's "G" or nothing, and
    // the instance's word to a sender still there.
    const QByteArray message = QByteArray("CDH3\0\0\0\x05", 8) + QByteArray("/\0a\0.\0q\0l\0", 10);
    const struct {
        const char* sender;
        QByteArray after; // what the sender writes once the instance is ready
        bool waits;       // for the instance's word; else it closes at once (it gave up)
        bool stopBegan;   // the instance's stop began between its "R" and the sender's go
        QByteArray word;
        QStringList taken;
    } cases[] = {
        {"says go", "G", true, false, "1", {"/a.ql"}},
        {"says go and gives up at once", "G", false, false, "", {}},
        {"says go after the stop began", "G", true, true, "0", {}},
        {"closes without a word", "", false, false, "", {}},
        {"says something else", "x", true, false, "0", {}},
    };
    for (const auto& c : cases) {
        const QString name = freshName();
        QStringList received;
        const HandoffServer::Receiver receiver = [&](const QString& path) { received << path; };
        HandoffServer server(receiver);
        ASSERT_TRUE(server.listen(name));
        QLocalSocket socket;
        socket.connectToServer(instanceSocketPath(name));
        ASSERT_TRUE(socket.waitForConnected(testenv::kPatienceMs)) << c.sender;
        socket.write(message);
        ASSERT_TRUE(waitFor([&] { return socket.bytesAvailable() > 0; })) << c.sender;
        EXPECT_EQ(socket.readAll(), "R") << c.sender;
        EXPECT_TRUE(received.isEmpty()) << c.sender << ": taken before the sender's go";
        if (c.stopBegan)
            server.setReceiver(nullptr);
        socket.write(c.after);
        socket.flush();
        if (c.waits) {
            EXPECT_TRUE(waitFor(
                [&] {
                    return socket.bytesAvailable() > 0
                           || socket.state() == QLocalSocket::UnconnectedState;
                },
                3000))
                << c.sender;
            EXPECT_EQ(socket.readAll(), c.word) << c.sender;
        }
        socket.disconnectFromServer();
        // A refused close: it takes paths again. A later start's path comes after whatever
        // this sender left.
        server.setReceiver(receiver);
        EXPECT_EQ(handOffFromAnotherStart("/later.ql", name), HandoffResult::Taken) << c.sender;
        waitFor([&] { return received.contains("/later.ql"); });
        EXPECT_EQ(received, c.taken + QStringList{"/later.ql"}) << c.sender;
    }
}

TEST(SingleInstance, TheSenderCountsThePathTakenOnlyOnTheInstancesWordAfterItsGo)
{
    // The instance as the bytes travel: it reads the path (18 bytes), says "R", reads the go,
    // then says its word, or ends without one.
    const struct {
        const char* instance;
        QByteArray word;
        HandoffResult expected;
    } cases[] = {
        {"takes it", "1", HandoffResult::Taken},
        {"began its stop", "0", HandoffResult::Refused},
        {"ended", "", HandoffResult::NoListener},
    };
    for (const auto& c : cases) {
        const QString name = freshName();
        QLocalServer instance;
        ASSERT_TRUE(instance.listen(instanceSocketPath(name))) << c.instance;
        QByteArray heard;
        QObject::connect(&instance, &QLocalServer::newConnection, [&] {
            QLocalSocket* socket = instance.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [&, socket] {
                heard += socket->readAll();
                if (heard.size() == 18)
                    socket->write("R");
                else if (heard.size() == 19 && c.word.isEmpty())
                    socket->abort();
                else if (heard.size() == 19)
                    socket->write(c.word);
                socket->flush();
            });
        });
        EXPECT_EQ(handOffFromAnotherStart("/a.ql", name, 3000), c.expected) << c.instance;
        EXPECT_EQ(heard.right(1), "G") << c.instance;
    }
}

// After an update while Cirrodyn runs, the start of one build meets the instance of another.
// Two builds that do not speak the same exchange refuse each other: the path opens nowhere, and
// the start learns it at once instead of trying again until its wait has passed.
TEST(SingleInstance, AStartMeetingTheInstanceOfAnotherBuildIsToldSoAndThePathOpensNowhere)
{
    using otherbuild::Exchange;
    for (const Exchange exchange :
         {Exchange::Answered, Exchange::GoUnanswered, Exchange::GoAnswered, Exchange::Later}) {
        SCOPED_TRACE(otherbuild::nameOf(exchange));
        const QString name = freshName();
        const otherbuild::Instance running(exchange, name);
        ASSERT_TRUE(running.listening());
        ASSERT_TRUE(running.holdsClaim());
        NormalInstanceClaim claim(name);
        // Its wait is long enough for any machine: the word comes from the instance, not the time.
        EXPECT_EQ(claimOrHandOff(claim, "/home/racer/run 1.qrl", testenv::kPatienceMs, name),
                  StartRole::OtherVersion);
        EXPECT_FALSE(claim.held());
        EXPECT_TRUE(running.opened().isEmpty()) << "opened " << running.opened().size() << " times";
        // Lumenfold still learns where that instance's window stands.
        EXPECT_TRUE(askWhereNormalInstanceStands(testenv::kPatienceMs, name).has_value());
    }
}

// The reverse: a start of an earlier build meets this instance. It is answered so that it
// never counts the path taken (it tries again until its wait has passed, and then says the race
// log was not opened), and this instance opens nothing of it.
TEST(SingleInstance, AStartOfAnEarlierBuildMeetingThisInstanceCountsNothingTakenAndNothingOpens)
{
    using otherbuild::Exchange;
    const QString name = freshName();
    QStringList received;
    HandoffServer server([&](const QString& path) { received << path; });
    ASSERT_TRUE(server.listen(name));
    for (const Exchange exchange :
         {Exchange::Answered, Exchange::GoUnanswered, Exchange::GoAnswered, Exchange::Later}) {
        SCOPED_TRACE(otherbuild::nameOf(exchange));
        // Its first word, byte for byte: "another version", then the end of the connection.
        QLocalSocket socket;
        socket.connectToServer(instanceSocketPath(name));
        ASSERT_TRUE(socket.waitForConnected(testenv::kPatienceMs));
        socket.write(otherbuild::messageOf(exchange, "/home/racer/run 1.qrl"));
        QByteArray heard;
        EXPECT_TRUE(waitFor([&] {
            heard += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState;
        }));
        heard += socket.readAll();
        EXPECT_EQ(heard, "V");

        std::atomic<bool> done{false};
        bool taken = true;
        std::thread start([&] {
            taken = otherbuild::startCountsTaken(exchange, "/home/racer/run 2.qrl", 1000, name);
            done = true;
        });
        waitFor([&] { return done.load(); });
        start.join();
        EXPECT_FALSE(taken);
        EXPECT_TRUE(received.isEmpty()) << received.join('|').toStdString();
    }
    // A start of this build is served as before.
    EXPECT_EQ(handOffFromAnotherStart("/home/racer/run 3.qrl", name), HandoffResult::Taken);
    waitFor([&] { return !received.isEmpty(); });
    EXPECT_EQ(received, QStringList{"/home/racer/run 3.qrl"});
}

// An instance that ends while a start waits for its answer also closes without a word: it is
// not taken for another build, since nothing answers where it stands any more.
TEST(SingleInstance, AnInstanceEndingBeforeItsAnswerIsNotTakenForAnotherVersion)
{
    const QString name = freshName();
    QLocalServer instance;
    ASSERT_TRUE(instance.listen(instanceSocketPath(name)));
    QObject::connect(&instance, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = instance.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [&instance, socket] {
            instance.close();
            socket->abort();
        });
    });
    EXPECT_EQ(handOffFromAnotherStart("/a.ql", name, 3000), HandoffResult::NoListener);
}
