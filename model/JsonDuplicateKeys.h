// Keys given twice in one object of a JSON text. A JSON reader keeps only one of them (Qt's the
// last), so a settings document that names a parameter twice would lose a value without a
// word; the settings reader refuses such a document instead. Keys are compared in any case, as
// the settings reader matches them ("gain_db" and "GAIN_DB" are the same key).
#pragma once

#include <QByteArray>
#include <QStringList>

class JsonDuplicateKeys {
  public:
    // One line per key that repeats an earlier key of its object: where the object is ("the
    // document", "outputs", "outputs.Out1", "InA.eq.3" with arrays numbered from 1), the key
    // and the lines of both. The text must be well-formed JSON (checked by the caller first);
    // a UTF-8 byte-order mark is skipped.
    static QStringList Find(const QByteArray& json);
};
