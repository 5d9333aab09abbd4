#pragma once
// The reminders on the desktop while the program runs: the tray icon with
// its menu and its count of the commitments due today, and a notification
// with the agenda's sound for each commitment as it falls due, the most
// urgent first. Without a notification service the tray's own balloon shows
// them, without a tray the agenda; neither counts as seen.

#include "reminders/reminderrules.h"
#include "reminders/reminderwatch.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace reminders {

class DesktopReminders : public QObject {
    Q_OBJECT
public:
    explicit DesktopReminders(QObject* parent = nullptr);
    ~DesktopReminders() override;

    // What a click on a notification does with its record position, and
    // "Apri agenda" with position 0.
    void setOpener(std::function<void(qint64 position)> opener) { m_opener = std::move(opener); }
    // What "Esci" asks before the run ends (a changed card, whether to save
    // it); the run goes on when it says no.
    void setMayEnd(std::function<bool()> mayEnd) { m_mayEnd = std::move(mayEnd); }

    // The tray and the reminders, when the desk's settings want them.
    void start();
    bool isStarted() const { return m_started; }
    // Whether the tray icon is there to keep the program when its windows close.
    bool inTray() const;

    const Settings& settings() const { return m_settings; }
    // As the program folder holds them now (another desk may have changed them).
    FolderSettings folderSettings() const;
    // Keeps the desk's settings in the user's configuration and the
    // folder's in the program folder, and applies them at once; false, and
    // nothing changed, when they could not be written; DeskOnly when the
    // folder's could not.
    enum class Saved { Both, Nothing, DeskOnly };
    Saved apply(const Settings& desk, const FolderSettings& folder);
    // Keeps that the desk was told the program stays in the tray.
    void rememberTrayExplained();

    Watch& watch() { return *m_watch; }
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* tray() const { return m_tray; }
    QString toolTip() const;

    // "Sospendi promemoria per un'ora", and the same again to resume.
    void suspendForAnHour(bool suspend);

    // More reminders at once than this come as one notification that opens the agenda.
    static constexpr int MaxSeparate = 3;
    // The lines such a notification lists.
    static constexpr int MaxLines = 6;

private:
    void run(bool on);
    void remind(const QList<Reminder>& due);
    // `service`: whether the desktop has a notification service to ask.
    void notify(const QString& title, const QString& body, qint64 position, const QStringList& keys, bool service);
    void open(qint64 position);
    void updateToolTip();

    Settings m_settings;
    Watch* m_watch;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    QAction* m_suspend;
    std::function<void(qint64)> m_opener;
    std::function<bool()> m_mayEnd;
    bool m_started = false;
    // What a click on the tray's balloon opens.
    qint64 m_balloonPosition = 0;
};

} // namespace reminders
