#include "SleepWatcher.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#endif

SleepWatcher::SleepWatcher(QObject* parent) : QObject(parent) {
#if defined(Q_OS_LINUX)
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    // QtDBus binds a bus signal to a receiver only through the slot's normalised signature
    // text; it has no overload taking a member-function pointer, so the string is the one
    // way to attach to logind here.
    m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"),
                              QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"),
                              QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(bool)));
#endif
}

void SleepWatcher::onPrepareForSleep(bool start) {
    if (!start) emit resumed();
}
