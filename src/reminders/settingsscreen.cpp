#include "reminders/settingsscreen.h"

#include "reminders/desktopreminders.h"
#include "reminders/reminderrules.h"
#include "storage/programfolder.h"
#include "ui/notifications.h"
#include "ui/services.h"
#include "ui/widgets.h"

#include "ui_settingsscreen.h"

#include <QCoreApplication>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

const QString SettingsScreen::SaveFailedMessage
    = u"Impossibile salvare le impostazioni di questa postazione nella configurazione dell'utente."_s;
const QString SettingsScreen::FolderSaveFailedMessage
    = u"Impossibile salvare le impostazioni comuni nella cartella del programma: quelle di questa postazione "
      u"sono state salvate."_s;
const QString SettingsScreen::AutostartFailedMessage
    = u"Impossibile modificare l'avvio automatico all'accesso al computer."_s;

SettingsScreen::SettingsScreen(reminders::DesktopReminders* reminders, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::SettingsScreen)
    , m_reminders(reminders)
{
    m_ui->setupUi(this);
    ui::setHelpTopic(this, u"Promemoria sul desktop."_s);
    ui::applyIcons(this);
    const reminders::Settings& settings = reminders->settings();
    m_ui->chkPromemoria->setChecked(settings.enabled);
    m_ui->txtMinuti->setValue(settings.minutesBefore);
    m_ui->txtInizioGiornata->setTime(QTime(settings.dayStart / 60, settings.dayStart % 60));
    m_ui->chkSuono->setChecked(settings.sound);
    m_ui->chkAvvioAutomatico->setChecked(reminders::autostart::isOn());
    m_ui->chkMostraOggetto->setChecked(reminders->folderSettings().showPurpose);
    const auto enable = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*> {
                 m_ui->lblMinuti, m_ui->txtMinuti, m_ui->lblInizioGiornata, m_ui->txtInizioGiornata, m_ui->chkSuono })
            w->setEnabled(on);
    };
    enable(settings.enabled);
    connect(m_ui->chkPromemoria, &QCheckBox::toggled, this, enable);
    if (const QString user = programFolder::deskUser(); !user.isEmpty())
        m_ui->lblPostazione->setText(
            u"Valgono soltanto per l'utente %1 su questo computer: ognuno sceglie i propri."_s.arg(user));
    const ui::notifications::Availability notifications = ui::notifications::availability();
    m_ui->lblNotifiche->setText(notifications.available
            ? u"Le notifiche del desktop sono disponibili: ogni avviso resta sullo schermo finché non lo si chiude."_s
            : notifications.reason + u" I promemoria compaiono nell'area di notifica, o nell'agenda."_s);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, &SettingsScreen::cmdOKClick);
    connect(m_ui->cmdAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    setFixedSize(size());
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::cmdOKClick()
{
    reminders::Settings settings = m_reminders->settings();
    settings.enabled = m_ui->chkPromemoria->isChecked();
    settings.minutesBefore = m_ui->txtMinuti->value();
    const QTime start = m_ui->txtInizioGiornata->time();
    settings.dayStart = start.hour() * 60 + start.minute();
    settings.sound = m_ui->chkSuono->isChecked();
    reminders::FolderSettings folder;
    folder.showPurpose = m_ui->chkMostraOggetto->isChecked();
    switch (m_reminders->apply(settings, folder)) {
    case reminders::DesktopReminders::Saved::Nothing:
        ui::messages::error(SaveFailedMessage);
        return;
    case reminders::DesktopReminders::Saved::DeskOnly:
        ui::messages::error(FolderSaveFailedMessage);
        return;
    case reminders::DesktopReminders::Saved::Both:
        break;
    }
    // An entry written by an older copy is written again, to start in the tray.
    const bool autostart = m_ui->chkAvvioAutomatico->isChecked();
    if ((autostart || reminders::autostart::isOn())
        && !reminders::autostart::set(autostart, QCoreApplication::applicationFilePath(),
            programFolder::file(u"quirvale.svg"_s), programFolder::isOwn() ? QString() : programFolder::path())) {
        ui::messages::error(AutostartFailedMessage);
        return;
    }
    accept();
}
