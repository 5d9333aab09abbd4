#pragma once
// One running program for each program folder and user: a second start
// hands over to the one that runs (which brings its window forward) instead
// of opening a second copy with a second tray icon. The two meet on a local
// socket named after the folder and the user.

#include <QObject>
#include <QString>

class QLocalServer;

namespace shell {

class RunningInstance : public QObject {
    Q_OBJECT
public:
    // What a later start asks of the running program.
    enum class Request { Show, Tray };

    explicit RunningInstance(const QString& programFolder, QObject* parent = nullptr);
    ~RunningInstance() override;

    // Hands `request` to the program already running for this folder and
    // user; true when one took it, and this start is to end.
    bool handOver(Request request) const;
    // Listens for later starts; false when another copy listens already.
    bool listen();

    QString name() const { return m_name; }

signals:
    void requested(shell::RunningInstance::Request request);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace shell
