#pragma once
// Desktop notifications, beside the services of services.h: one replaceable
// handler, and by default the desktop's notification service
// (org.freedesktop.Notifications on the session bus). A notification is
// kept on the screen until the user closes it; what became of it comes back
// to the caller, so that nothing counts as seen that nobody could see.

#include <QString>

#include <functional>

class QSystemTrayIcon;

namespace ui::notifications {

enum class Outcome {
    Seen,     // clicked or closed by the user
    Unseen,   // closed by the service on its own (it expired)
    NotShown, // no session bus, no service, or the service refused it
};

struct Notice {
    QString title;
    QString body; // plain text
    // Runs when the user clicks it (its default action).
    std::function<void()> clicked;
    // Runs once, when what became of it is known.
    std::function<void(Outcome)> outcome;
};

void show(Notice notice);

using Handler = std::function<void(Notice notice)>;
// Tests record the notifications; an empty handler puts the desktop's back.
void setHandler(Handler handler);

// Whether the desktop can show notifications now; otherwise, in Italian, why
// not.
struct Availability {
    bool available = false;
    QString reason;
};
Availability availability();

// The notification area: whether the desktop has one, and the tray icon's
// own balloon, for a desktop without a notification service.
bool trayAvailable();
void balloon(QSystemTrayIcon* tray, const QString& title, const QString& body);
struct TrayHandler {
    std::function<bool()> available;
    std::function<void(const QString& title, const QString& body)> balloon;
};
// Tests stand in for the desktop's tray; an empty handler puts it back.
void setTrayHandler(TrayHandler handler);

// The names on the bus.
inline constexpr char Service[] = "org.freedesktop.Notifications";
inline constexpr char Path[] = "/org/freedesktop/Notifications";

} // namespace ui::notifications
