#pragma once
// One OFX position with its security information: 55 text fields in OFX tag order (field
// numbers 1 to 55; an empty field means the tag did not come). Written by the position
// parser, shown by the positions store.
#include <QString>

#include <array>

namespace mv {

struct OFXPosRecord {
    static constexpr int FieldCount = 55;
    std::array<QString, FieldCount + 1> fields; // index 0 unused

    QString& operator[](int field) { return fields[size_t(field)]; }
    const QString& operator[](int field) const { return fields[size_t(field)]; }
    void Clear() { fields.fill(QString()); }
};

// Empties fields 1 to 55.
inline void ClearPositionRecord(OFXPosRecord& record) {
    record.Clear();
}
// Field 14: "DEBT", "MF", "OPT", "OTHER" or "STOCK".
inline void SetPositionSecType(OFXPosRecord& record, const QString& type) {
    record[14] = type;
}

} // namespace mv
