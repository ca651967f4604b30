#pragma once

#include <QString>

#include <functional>

// The address and port of the unit kept in "config.ini", section "config", keys
// "Server---IP" and "Server-Port". The file lives beside the program when that folder is
// writable and in the user's configuration folder otherwise, so a write is never lost.
// Widget-free: the editor, zendrio-cli and the fuzz target read the file through ReadFile.
class ConnectionSettings {
  public:
    static constexpr const char* FileName = "config.ini";

    // What a settings file holds, as read: the values of the keys of section "config" (the
    // section and keys in any case, the first of a repeated key, blanks around the value
    // removed), null strings for a missing key; exists is false (and both null) for a
    // missing file. A file that cannot be read holds no key.
    struct Stored {
        bool exists = false;
        QString address;
        QString port;
    };
    static Stored ReadFile(const QString& path);

    // Returns the PC's local IPv4 address as dotted text.
    using LocalAddressFn = std::function<QString()>;

    // The program's folder and the fallback folder are injectable for tests; empty
    // strings mean the folder of the executable and the user's configuration folder.
    explicit ConnectionSettings(const QString& programDir = QString(),
                                const QString& fallbackDir = QString(),
                                LocalAddressFn localAddress = LocalAddressFn());

    // Full path of the settings file in use.
    QString filePath() const { return m_path; }
    // The PC's local IPv4 address (first up, non-loopback IPv4 address; else 127.0.0.1).
    QString localAddress() const;

    // Creates the file with both defaults when it is missing; false with a reason on failure.
    bool ensureFile(QString* error = nullptr) const;
    // The stored port: 23 (and the file created) when the file is missing, 5000 when the
    // key is missing or not a whole number.
    int readPort() const;
    // The stored address: the local address (and the file created) when the file is
    // missing, the local address when the key is missing.
    QString readAddress() const;
    // Stores the value; a missing file is created with the defaults first. False with the
    // reason in *error when the file cannot be written.
    bool writePort(int port, QString* error = nullptr) const;
    bool writeAddress(const QString& address, QString* error = nullptr) const;

    // The PC's first up, non-loopback IPv4 address from the network interfaces.
    static QString systemLocalAddress();

  private:
    bool writeValue(const QString& key, const QString& value, QString* error) const;

    QString m_path;
    LocalAddressFn m_localAddress;
};
