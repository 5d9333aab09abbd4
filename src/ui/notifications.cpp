#include "ui/notifications.h"

#include "storage/programfolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QUrl>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ui::notifications {

namespace {

Handler handler;

// Why the service closed a notification, as it numbers the reasons: 1 when
// it expired, 2 when the user dismissed it.
constexpr uint ClosedExpired = 1;

// The desktop's notification service: Notify with the default action, kept
// until the user closes it, and ActionInvoked and NotificationClosed heard
// back for the notifications of this run.
class DesktopService : public QObject {
    Q_OBJECT
public:
    DesktopService()
        : QObject(qApp)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        const QString service = QString::fromLatin1(Service), path = QString::fromLatin1(Path);
        bus.connect(service, path, service, u"ActionInvoked"_s, this, SLOT(actionInvoked(uint, QString)));
        bus.connect(service, path, service, u"NotificationClosed"_s, this, SLOT(closed(uint, uint)));
    }

    void show(Notice notice)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            finish(notice, Outcome::NotShown);
            return;
        }
        const QString service = QString::fromLatin1(Service);
        QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(Path), service, u"Notify"_s);
        const QString icon = programFolder::file(u"quirvale.svg"_s);
        QVariantMap hints;
        hints.insert(u"desktop-entry"_s, u"quirvale"_s);
        hints.insert(u"category"_s, u"x-quirvale.reminder"_s);
        hints.insert(u"urgency"_s, QVariant::fromValue(uchar(1)));
        // The body may carry markup on some services: the texts are escaped.
        // An expiry of 0 keeps it until the user closes it.
        call << u"Quirvale 5.0"_s << uint(0)
             << (QFileInfo::exists(icon) ? QUrl::fromLocalFile(icon).toString() : u"appointment-soon"_s) << notice.title
             << notice.body.toHtmlEscaped() << QStringList { u"default"_s, u"Apri"_s } << hints << int(0);
        // The answer comes later: a slow or missing service never holds the screens.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice = std::move(notice)](QDBusPendingCallWatcher* w) mutable {
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError())
                    finish(notice, Outcome::NotShown);
                else
                    m_shown.insert(reply.value(), std::move(notice));
                w->deleteLater();
            });
    }

private slots:
    void actionInvoked(uint id, const QString& action)
    {
        if (action != u"default"_s || !m_shown.contains(id))
            return;
        Notice notice = m_shown.take(id);
        finish(notice, Outcome::Seen);
        if (notice.clicked)
            notice.clicked();
    }
    void closed(uint id, uint reason)
    {
        if (!m_shown.contains(id))
            return;
        Notice notice = m_shown.take(id);
        finish(notice, reason == ClosedExpired ? Outcome::Unseen : Outcome::Seen);
    }

private:
    static void finish(Notice& notice, Outcome outcome)
    {
        if (const auto told = std::exchange(notice.outcome, {}))
            told(outcome);
    }
    QHash<uint, Notice> m_shown;
};

DesktopService& desktopService()
{
    static QPointer<DesktopService> service;
    if (!service)
        service = new DesktopService;
    return *service;
}

} // namespace

void show(Notice notice)
{
    if (handler)
        handler(std::move(notice));
    else
        desktopService().show(std::move(notice));
}

void setHandler(Handler h)
{
    handler = std::move(h);
}

Availability availability()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return { false,
            u"Le notifiche del desktop non sono disponibili: questa sessione non ha un bus di sessione D-Bus."_s };
    const QString service = QString::fromLatin1(Service);
    QDBusConnectionInterface* names = bus.interface();
    if (names
        && (names->isServiceRegistered(service).value() || names->activatableServiceNames().value().contains(service)))
        return { true, {} };
    return { false,
        u"Le notifiche del desktop non sono disponibili: nessun servizio di notifica è attivo in questa "
        u"sessione."_s };
}

namespace {
TrayHandler trayHandler;
}

bool trayAvailable()
{
    return trayHandler.available ? trayHandler.available() : QSystemTrayIcon::isSystemTrayAvailable();
}

void balloon(QSystemTrayIcon* tray, const QString& title, const QString& body)
{
    if (trayHandler.balloon)
        trayHandler.balloon(title, body);
    else
        // Kept until it is clicked: no time set for it to go.
        tray->showMessage(title, body, QIcon(u":/ui/quirvale.svg"_s), 0);
}

void setTrayHandler(TrayHandler h)
{
    trayHandler = std::move(h);
}

} // namespace ui::notifications

#include "notifications.moc"
