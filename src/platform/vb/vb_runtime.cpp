/*
 * Supplies error texts, sign-column number texts and a running count of boxes asked. The error
 * table and the count live for the whole process; the number functions depend on their argument
 * alone.
 */
#include "platform/vb/vb_runtime.h"

#include <QHash>
#include <QLocale>

namespace vb {

QString ErrorDescription(int number) {
    // Built once, on the first call. A number added to ErrorNumber needs a row here too, or it
    // gets the general text below.
    static const QHash<int, QString> texts = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {93, "Invalid pattern string"},
        {380, "Invalid property value"},
        {402, "Must close or hide topmost modal form first"},
        {482, "Printer error"},
    };
    auto it = texts.constFind(number);
    if (it != texts.constEnd()) return *it;
    return QStringLiteral("Application-defined or object-defined error");
}

QString Str(long long value) {
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

// Without this overload an int argument would be ambiguous between long long and double.
QString Str(int value) {
    return Str(static_cast<long long>(value));
}

QString Str(double value) {
    // Up to 15 significant digits, no exponent for ordinary amounts, "." whatever the locale.
    QString digits = QLocale::c().toString(value, 'g', 15);
    // The zero before the point is dropped, unlike in NumberText: 0.5 gives " .5" and -0.5 gives
    // "-.5".
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    else if (digits.startsWith(QLatin1String("-0.")))
        digits.remove(1, 1);
    return value < 0 ? digits : QLatin1Char(' ') + digits;
}


namespace {
// Only NoteBoxAsked changes this, so a step compares BoxesAsked before and after its work.
unsigned long g_boxesAsked = 0;
} // namespace

void NoteBoxAsked() {
    ++g_boxesAsked;
}

unsigned long BoxesAsked() {
    return g_boxesAsked;
}

} // namespace vb
