#include "shell/runninginstance.h"

#include "storage/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace shell {

namespace {

constexpr int AnswerMs = 3000;

const QByteArray ShowWord = "mostra\n";
const QByteArray TrayWord = "area-di-notifica\n";

} // namespace

RunningInstance::RunningInstance(const QString& programFolder, QObject* parent)
    : QObject(parent)
{
    // The folder as the file system knows it, so that two spellings of one
    // folder meet; the user's number, so that two people on one computer
    // each have their own.
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    m_name = u"quirvale-%1-%2"_s.arg(texts::shortHash(folder.toUtf8()), 8, 16, QChar(u'0')).arg(::getuid());
}

RunningInstance::~RunningInstance() = default;

bool RunningInstance::handOver(Request request) const
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(AnswerMs))
        return false;
    socket.write(request == Request::Show ? ShowWord : TrayWord);
    if (!socket.waitForBytesWritten(AnswerMs))
        return false;
    // The running program answers once it took the request: one that hangs
    // is no program to hand over to.
    return socket.waitForReadyRead(AnswerMs) && socket.readAll().startsWith("ok");
}

bool RunningInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(m_name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray word = socket->readLine(64);
                socket->write("ok\n");
                socket->waitForBytesWritten(AnswerMs);
                socket->disconnectFromServer();
                emit requested(word == TrayWord ? Request::Tray : Request::Show);
            });
        }
    });
    return true;
}

} // namespace shell
