#include "reminders/desktopreminders.h"

#include "storage/programfolder.h"
#include "ui/notifications.h"
#include "ui/services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;

namespace reminders {

DesktopReminders::DesktopReminders(QObject* parent)
    : QObject(parent)
    , m_settings(Settings::load(Settings::deskPath(), programFolder::file(FolderSettings::FileName)))
    , m_watch(new Watch(programFolder::file(programFolder::Appointments),
          programFolder::file(programFolder::deskReminderLedger()), &ui::clock::now, this))
    , m_menu(std::make_unique<QMenu>())
{
    m_watch->setTiming(m_settings.timing());
    m_watch->setFolderSettings(programFolder::file(FolderSettings::FileName));
    connect(m_watch, &Watch::remind, this, &DesktopReminders::remind);
    connect(m_watch, &Watch::dueTodayChanged, this, &DesktopReminders::updateToolTip);
    connect(m_watch, &Watch::resumed, this, [this] {
        const QSignalBlocker quiet(m_suspend);
        m_suspend->setChecked(false);
        updateToolTip();
    });

    m_menu->setObjectName(u"mnuPromemoria"_s);
    QAction* agenda = m_menu->addAction(u"Apri agenda"_s, this, [this] { open(0); });
    agenda->setObjectName(u"cmdApriAgenda"_s);
    m_suspend = m_menu->addAction(u"Sospendi promemoria per un'ora"_s);
    m_suspend->setObjectName(u"cmdSospendi"_s);
    m_suspend->setCheckable(true);
    connect(m_suspend, &QAction::toggled, this, &DesktopReminders::suspendForAnHour);
    m_menu->addSeparator();
    QAction* end = m_menu->addAction(u"Esci"_s, this, [this] {
        if (!m_mayEnd || m_mayEnd())
            ui::run::end();
    });
    end->setObjectName(u"cmdEsci"_s);
}

DesktopReminders::~DesktopReminders()
{
    delete m_tray;
}

void DesktopReminders::start()
{
    m_started = true;
    run(m_settings.enabled);
}

DesktopReminders::Saved DesktopReminders::apply(const Settings& desk, const FolderSettings& folder)
{
    // Settings that could not be kept are not applied either: the next run
    // would not have them. The folder's are written only when they change.
    if (!desk.save(Settings::deskPath()))
        return Saved::Nothing;
    m_settings = desk;
    m_watch->setTiming(desk.timing());
    if (m_started)
        run(desk.enabled);
    if (folder.showPurpose != folderSettings().showPurpose
        && !folder.save(programFolder::file(FolderSettings::FileName)))
        return Saved::DeskOnly;
    return Saved::Both;
}

FolderSettings DesktopReminders::folderSettings() const
{
    return FolderSettings::load(programFolder::file(FolderSettings::FileName));
}

void DesktopReminders::rememberTrayExplained()
{
    m_settings.trayExplained = true;
    m_settings.save(Settings::deskPath());
}

bool DesktopReminders::inTray() const
{
    return m_tray && ui::notifications::trayAvailable();
}

void DesktopReminders::run(bool on)
{
    if (!on) {
        m_watch->stop();
        delete m_tray;
        m_tray = nullptr;
        QGuiApplication::setQuitOnLastWindowClosed(true);
        return;
    }
    // Made even when no tray is there yet (started at login before the
    // panel): the icon enters the tray as soon as one appears. Made before
    // the watch starts, so that what is due at once can go to its balloon.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QIcon(u":/ui/quirvale.svg"_s));
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { open(m_balloonPosition); });
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                open(0);
        });
        m_tray->show();
        // The windows closed, the program stays with its icon; "Esci" ends it.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    m_watch->start();
    updateToolTip();
}

QString DesktopReminders::toolTip() const
{
    const qsizetype due = m_watch->dueToday();
    QString text = u"Quirvale 5.0 - "_s;
    if (due == 0)
        text += u"nessun impegno in scadenza oggi"_s;
    else if (due == 1)
        text += u"1 impegno in scadenza oggi"_s;
    else
        text += u"%1 impegni in scadenza oggi"_s.arg(due);
    if (m_watch->suspendedUntil().isValid())
        text += u"\nPromemoria sospesi fino alle "_s + m_watch->suspendedUntil().toString(u"HH:mm"_s);
    return text;
}

void DesktopReminders::updateToolTip()
{
    if (m_tray)
        m_tray->setToolTip(toolTip());
}

void DesktopReminders::suspendForAnHour(bool suspend)
{
    if (m_suspend->isChecked() != suspend) {
        m_suspend->setChecked(suspend); // runs this again through toggled
        return;
    }
    m_watch->suspendUntil(suspend ? ui::clock::now().addSecs(3600) : QDateTime());
    updateToolTip();
}

void DesktopReminders::remind(const QList<Reminder>& due)
{
    if (due.isEmpty())
        return;
    // Without a service the tray's one balloon, or the agenda, shows them
    // all at once: one balloon would replace another.
    const bool service = ui::notifications::availability().available;
    if (due.size() > MaxSeparate || (!service && due.size() > 1)) {
        // The most urgent first, each with its date.
        QStringList lines, keys;
        for (qsizetype i = 0; i < due.size(); ++i) {
            if (i < MaxLines)
                lines.append(due[i].texts.line);
            keys += due[i].keys;
        }
        if (due.size() > MaxLines)
            lines.append(due.size() - MaxLines == 1 ? u"e un altro"_s : u"e altri %1"_s.arg(due.size() - MaxLines));
        notify(u"%1 impegni da ricordare"_s.arg(due.size()), lines.join(u'\n'), 0, keys, service);
    } else {
        for (const Reminder& r : due)
            notify(r.texts.title, r.texts.body, r.position, r.keys, service);
    }
    if (m_settings.sound)
        ui::sound::play(programFolder::file(u"Avviso.mp3"_s));
}

void DesktopReminders::notify(
    const QString& title, const QString& body, qint64 position, const QStringList& keys, bool service)
{
    using ui::notifications::Outcome;
    const auto outcome = [this, title, body, position, keys](Outcome outcome) {
        switch (outcome) {
        case Outcome::Seen:
            m_watch->seen(keys);
            return;
        case Outcome::Unseen:
            m_watch->unseen(keys);
            return;
        case Outcome::NotShown:
            // Nobody can tell whether the balloon, or the agenda, was seen:
            // held for this run, never recorded.
            if (inTray()) {
                m_balloonPosition = position;
                ui::notifications::balloon(m_tray, title, body);
            } else {
                open(0);
            }
            return;
        }
    };
    if (!service) {
        outcome(Outcome::NotShown);
        return;
    }
    ui::notifications::show({ title, body, [this, position] { open(position); }, outcome });
}

void DesktopReminders::open(qint64 position)
{
    if (m_opener)
        m_opener(position);
}

} // namespace reminders
