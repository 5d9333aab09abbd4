#pragma once

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class SettingsScreen;
}
namespace reminders {
class DesktopReminders;
}

// The settings: this desk's reminders (on or off, minutes before the time,
// the working hour of the day's reminders, the sound, the start at login),
// and what every desk of the program folder shares (whether a notification
// tells the purpose).
class SettingsScreen : public QDialog {
    Q_OBJECT
public:
    SettingsScreen(reminders::DesktopReminders* reminders, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    void cmdOKClick();

    static const QString SaveFailedMessage;
    static const QString FolderSaveFailedMessage;
    static const QString AutostartFailedMessage;

private:
    QScopedPointer<Ui::SettingsScreen> m_ui;
    reminders::DesktopReminders* m_reminders;
};
