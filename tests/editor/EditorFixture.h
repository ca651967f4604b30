// An editor window with a model and a recording unit link, as the channel-page tests use it:
// online (unit 1) and past its first fill, so every handler may send.
#pragma once

#include "FXoverM418.h"
#include "Lxover.h"
#include "RecordingLink.h"

#include <QtTest>

#include <vector>

struct EditorFixture {
    RecordingLink link;
    LXover model;
    TfmXover418Form editor; // destroyed first: it refers to the link and the model

    EditorFixture() {
        editor.setLink(&link);
        editor.setModel(&model);
        editor.setManualTicks(true);
        editor.firstFillPending = false;
    }

    // A control by family stem and number; the test fails where it is missing.
    template <class T> T* get(const char* stem, int number) {
        T* c = editor.control<T>(QString::fromLatin1(stem), number);
        if (c == nullptr)
            QTest::qFail(qPrintable(QStringLiteral("no control %1%2").arg(stem).arg(number)),
                         __FILE__, __LINE__);
        return c;
    }

    std::vector<RecordingLink::Event> sends() const { return link.sends(); }
};

// Whether the recording holds exactly these sends, each inside its bracket: polling
// suspended and reception disabled before it, polling resumed and reception enabled after.
inline bool bracketed(const std::vector<RecordingLink::Event>& events) {
    using E = RecordingLink::Event;
    if (events.size() % 5 != 0) return false;
    for (size_t i = 0; i < events.size(); i += 5) {
        const E::Kind k = events[i + 2].kind;
        if (events[i].kind != E::SuspendPolling || events[i + 1].kind != E::DisableReception ||
            (k != E::Send && k != E::SendPaced) || events[i + 3].kind != E::ResumePolling ||
            events[i + 4].kind != E::EnableReception)
            return false;
    }
    return true;
}

using Bytes = std::vector<uint8_t>;
