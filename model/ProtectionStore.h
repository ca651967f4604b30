// Where the loudspeakers' protection is kept on the PC: one file in the user's configuration
// folder, one entry per unit (its address and port, as the links are kept), and beside it the
// mutes of each unit as they were before its last "mute all", so that they can be restored.
// Both files are written whole and safely; a file that cannot be read is reported with the
// reason and never overwritten, so the limits of the other units are not lost with it.
#pragma once

#include "OutputProtection.h"

#include <QString>

#include <array>
#include <optional>

class ProtectionStore {
  public:
    using Mutes = std::array<bool, LXover::kOutputs>;

    // The store in the given folder; tests give a folder of their own.
    explicit ProtectionStore(QString folder = DefaultFolder());
    // The folder the editor and the command-line tool share: "zendrio" in the user's
    // configuration folder.
    static QString DefaultFolder();

    QString ProtectionPath() const;
    QString MutesPath() const;

    // The protection kept for a unit address ("192.168.1.20:5000"); none when nothing was
    // kept. False, with the reason, when the file cannot be read or holds something else.
    bool Load(const QString& unitAddress, OutputProtection& protection, QString* error) const;
    // Keeps a unit's protection, replacing what was kept for it (an empty protection removes
    // its entry). False, with the reason, when the file could not be read or written.
    bool Save(const QString& unitAddress, const OutputProtection& protection, QString* error);

    // The mutes kept before the unit's last "mute all"; nullopt when none are kept (error
    // empty) or the file cannot be read (error says why).
    std::optional<Mutes> LoadMutes(const QString& unitAddress, QString* error) const;
    // Keeps the mutes of a unit; nullopt forgets them.
    bool SaveMutes(const QString& unitAddress, const std::optional<Mutes>& mutes, QString* error);

  private:
    QString folder;
};
