#pragma once

// The unit side of a loopback link for session tests: a listening server that accepts the
// session's connection, sends scripted bytes and splits what it receives into frames.
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A frame the PC sends: 10 02 00 <dest> <L> <code> <payload> 10 03 <xor of all before>.
inline Bytes frameOf(uint8_t dest, uint8_t code, const Bytes& payload = {}) {
    Bytes f = {0x10, 0x02, 0x00, dest, static_cast<uint8_t>(payload.size() + 1), code};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0x10);
    f.push_back(0x03);
    uint8_t x = 0;
    for (uint8_t b : f)
        x ^= b;
    f.push_back(x);
    return f;
}

// A frame the unit sends: from unit 1 to the PC (address 0).
inline Bytes unitReply(uint8_t code, const Bytes& payload = {}) {
    Bytes f = frameOf(0, code, payload);
    f[2] = 1;
    f.back() ^= 1; // the check byte follows the changed source byte
    return f;
}

// The unit's answer to one request of the connect sequence, as a frame; its state blocks
// are blockBytes long (40 is right, anything else is a faulty unit).
inline Bytes sequenceAnswer(const Bytes& request, size_t blockBytes = 40) {
    const uint8_t code = request[5];
    Bytes payload;
    if (code == 0x13) {
        payload.assign(41, 0);
        payload[0] = request[6];
    } else if (code == 0x03) {
        payload = {12};
    } else if (code == 0x0E) {
        payload = {12, request[6]};
        payload.resize(2 + blockBytes, 0x11);
    }
    return frameOf(0, code, payload);
}

inline QByteArray qbytes(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The unit side of the link: accepts the session's connection and splits what it receives
// into frames by their length byte.
class Peer {
  public:
    Peer() { QVERIFY(server.listen(QHostAddress::LocalHost, 0)); }
    quint16 port() const { return server.serverPort(); }
    bool accept() {
        if (!server.hasPendingConnections() && !server.waitForNewConnection(5000)) return false;
        sock.reset(server.nextPendingConnection());
        return sock != nullptr;
    }
    void send(const Bytes& b) {
        sock->write(qbytes(b));
        sock->flush();
    }
    // Collects the frames received so far.
    std::vector<Bytes> frames() {
        if (sock) buffer.append(sock->readAll());
        std::vector<Bytes> out;
        qsizetype pos = 0;
        while (buffer.size() - pos >= 5) {
            const qsizetype len = static_cast<uint8_t>(buffer[pos + 4]) + 8;
            if (buffer.size() - pos < len) break;
            const auto* p = reinterpret_cast<const uint8_t*>(buffer.constData() + pos);
            out.emplace_back(p, p + len);
            pos += len;
        }
        return out;
    }
    // Waits until at least n frames have arrived (socket I/O, not protocol pauses).
    bool waitFrames(size_t n) {
        for (int i = 0; i < 50 && frames().size() < n; ++i)
            sock->waitForReadyRead(100);
        return frames().size() >= n;
    }
    bool waitClosed() {
        for (int i = 0; i < 50 && sock->state() == QAbstractSocket::ConnectedState; ++i)
            sock->waitForDisconnected(100);
        return sock->state() != QAbstractSocket::ConnectedState;
    }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> sock;
    QByteArray buffer;
};
