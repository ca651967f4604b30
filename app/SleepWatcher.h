#pragma once

#include <QObject>

// Tells when the computer has resumed from sleep, so the session can go off line: a link
// that slept is not to be trusted. On Linux it listens to logind's PrepareForSleep signal
// on the system bus; where there is no system bus (or no logind) it stays silent and
// nothing fails.
class SleepWatcher : public QObject {
    Q_OBJECT
  public:
    explicit SleepWatcher(QObject* parent = nullptr);

    // True when the logind signal is being listened to.
    bool listening() const { return m_listening; }

  public slots:
    // logind's PrepareForSleep: true before the system sleeps, false once it has resumed.
    void onPrepareForSleep(bool start);

  signals:
    void resumed();

  private:
    bool m_listening = false;
};
