// Carries parameter changes into a model and onto a recording link the way an edit does:
// each value stored, then the commands that carry it, with the editor's pause after each.
#pragma once

#include "RecordingLink.h"
#include "UnitSettings.h"

#include <QByteArray>
#include <QList>

#include <vector>

inline void sendChanges(LXover& model, const std::vector<UnitSettings::Change>& changes,
                        RecordingLink& link) {
    for (const UnitSettings::Change& c : changes) {
        const SettingValue before = UnitSettings::Value(model, c.place);
        UnitSettings::Store(model, c.place, c.to);
        const SettingKind kind = UnitSettings::Paths()[std::size_t(c.place)].kind;
        for (const LCmd& cmd : UnitSettings::Commands(before, model, c.place, 1))
            link.SendCommandPaced(cmd, false, UnitSettings::PauseAfterMs(kind));
    }
}

// Each frame sent as its code followed by its payload.
inline QList<QByteArray> sentFrames(const RecordingLink& link) {
    QList<QByteArray> out;
    for (const RecordingLink::Event& e : link.sends()) {
        QByteArray f(1, char(e.code));
        for (uint8_t b : e.payload)
            f.append(char(b));
        out << f;
    }
    return out;
}

inline QByteArray frame(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(char(uint8_t(b)));
    return out;
}

inline int placeOf(const char* path) {
    return UnitSettings::FindPath(QString::fromLatin1(path));
}
