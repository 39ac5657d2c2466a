#include "ser2netserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

namespace {

constexpr int kStartMs = 10000;
constexpr int kPortAttempts = 5;

// A port the system has just handed out and taken back: free unless someone takes it meanwhile,
// which start() survives by trying another.
quint16 freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QByteArray configuration(const QString &devicePath, Ser2NetServer::Mode mode, int baud,
                         Ser2NetServer::Segments segments, quint16 tcpPort)
{
    const QByteArray tcp = segments == Ser2NetServer::Segments::AtOnce ? "tcp(nodelay)" : "tcp";
    const QByteArray accepter =
        mode == Ser2NetServer::Mode::Rfc2217 ? "telnet(rfc2217)," + tcp : tcp;
    // "local": the pseudo-terminal has no modem lines to wait for. A pseudo-terminal takes each
    // write at once, so a request longer than the server's buffer (64 bytes unless set) would
    // reach the device in two writes with whatever pause the scheduler makes between them; on a
    // wire the sending of the first piece covers the refill.
    return "%YAML 1.1\n---\nconnection: &line\n    accepter: " + accepter + ",127.0.0.1," +
           QByteArray::number(tcpPort) + "\n    connector: serialdev," + devicePath.toUtf8() + "," +
           QByteArray::number(baud) +
           "n81,local\n    options:\n      net-to-dev-bufsize: 256\n"
           "      dev-to-net-bufsize: 256\n";
}

} // namespace

Ser2NetServer::~Ser2NetServer()
{
    kill();
}

bool Ser2NetServer::start(const QString &devicePath, Mode mode, int baud, Segments segments)
{
    m_devicePath = devicePath;
    m_mode = mode;
    m_baud = baud;
    m_segments = segments;
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        m_tcpPort = freeTcpPort();
        if (m_tcpPort != 0 && launch())
            return true;
    }
    return false;
}

bool Ser2NetServer::restart()
{
    kill();
    return launch();
}

void Ser2NetServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString Ser2NetServer::portName() const
{
    const char *scheme = m_mode == Mode::Rfc2217 ? "rfc2217" : "tcp";
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_tcpPort);
}

bool Ser2NetServer::launch()
{
    const QString path = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(configuration(m_devicePath, m_mode, m_baud, m_segments, m_tcpPort)) < 0) {
        m_error = file.errorString();
        return false;
    }
    file.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // In the foreground, without lock files (a test is no system service), its talk kept for
    // errorString().
    m_process.start(QStringLiteral("ser2net"), {QStringLiteral("-n"), QStringLiteral("-d"),
                                                QStringLiteral("-u"), QStringLiteral("-c"), path});
    if (!m_process.waitForStarted(kStartMs)) {
        m_error = m_process.errorString();
        return false;
    }
    return waitUntilListening();
}

bool Ser2NetServer::waitUntilListening()
{
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
        if (listeningOnLoopback(m_tcpPort))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(10);
    }
    m_error = QStringLiteral("ser2net does not listen on %1: %2")
                  .arg(m_tcpPort)
                  .arg(QString::fromLocal8Bit(m_process.readAll()));
    kill();
    return false;
}

bool listeningOnLoopback(quint16 tcpPort)
{
    // Lines of "sl local_address rem_address st …": the address as hex "0100007F:PORT", the state
    // 0A while listening.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(tcpPort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}
