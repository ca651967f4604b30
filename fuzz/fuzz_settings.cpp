// Feeds arbitrary bytes as "config.ini" to the connection settings: reading must never
// fail or crash, and a value written afterwards must read back unchanged.
#include "ConnectionSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const ConnectionSettings settings(dir.path(), dir.path() + "/fallback",
                                      [] { return QStringLiteral("10.0.0.1"); });
    {
        QFile f(settings.filePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    (void)settings.readPort();
    (void)settings.readAddress();

    if (settings.writePort(4001) && settings.readPort() != 4001)
        std::abort();
    if (settings.writeAddress(QStringLiteral("192.0.2.7")) &&
        settings.readAddress() != QStringLiteral("192.0.2.7"))
        std::abort();
    return 0;
}
