// The TCP connection to a box: what its 3 s limit takes and gives up.
#include "boxlink/connect_to_client.h"

#include "support/manual_timer_source.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

// A listener on 127.0.0.1 that accepts nothing and whose queue is full: a further connection is
// never answered.
class FullListener {
public:
    FullListener() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(_listener, 0) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
        // A queue of no length still takes one; the rest wait as the one to come will.
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            _fillers.push_back(filler);
        }
    }
    ~FullListener() {
        for (const int filler : _fillers)
            ::close(filler);
        ::close(_listener);
    }
    quint16 port() const { return _port; }

private:
    int _listener = -1;
    quint16 _port = 0;
    std::vector<int> _fillers;
};

struct Outcome {
    std::optional<QTcpSocket*> socket;
    int answers = 0;
};

void connectAndRecord(quint16 port, test::ManualTimerSource& timers, QObject& parent,
                      Outcome& outcome) {
    connectToClient(
        QStringLiteral("127.0.0.1"), &parent,
        [&outcome](QTcpSocket* socket) {
            outcome.socket = socket;
            ++outcome.answers;
        },
        port, timers);
}

// The window's thread busy for the whole 3 s (a page being built) while the system made the
// connection: it is taken, not thrown away as unanswered.
TEST(ConnectToClient, AConnectionMadeWhileTheThreadWasBusyIsTakenAtTheLimit) {
    QTcpServer box;
    ASSERT_TRUE(box.listen(QHostAddress::LocalHost, 0));
    test::ManualTimerSource timers;
    QObject parent;
    Outcome outcome;
    connectAndRecord(box.serverPort(), timers, parent, outcome);

    timers.advance(2999ms);
    EXPECT_FALSE(outcome.socket.has_value());
    timers.advance(1ms); // no event was delivered meanwhile
    ASSERT_TRUE(outcome.socket.has_value());
    ASSERT_NE(*outcome.socket, nullptr);
    EXPECT_EQ((*outcome.socket)->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ((*outcome.socket)->parent(), &parent);
}

TEST(ConnectToClient, ABoxThatNeverAnswersIsGivenUpAtTheLimit) {
    FullListener silent;
    ASSERT_NE(silent.port(), 0);
    test::ManualTimerSource timers;
    QObject parent;
    Outcome outcome;
    connectAndRecord(silent.port(), timers, parent, outcome);

    timers.advance(3s);
    ASSERT_TRUE(outcome.socket.has_value());
    EXPECT_EQ(*outcome.socket, nullptr);
    timers.advance(10s);
    EXPECT_EQ(outcome.answers, 1);
}

} // namespace
