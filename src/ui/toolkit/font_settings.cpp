/*
 * Keeps a window section's font settings in QMWIN.INI and drives the Font dialog through state
 * shared by the whole file. ShowFontDialog stores the section that FontSettingsImage and
 * WriteFontSettings then write to, while ReadFontSettings takes its section as an argument. The
 * underline and alignment switches decide whether those two keys are read and written, so they
 * must be set beforehand. Printer fonts are cached separately: GetPrinterFonts refills the cache
 * and LoadFontNameList copies it into a list.
 */
#include "ui/toolkit/font_settings.h"

#include "platform/desktop/chooser.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "ui/toolkit/error_box.h"
#include "ui/toolkit/frmFont.h"
#include "ui/toolkit/progress.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>

namespace mv {

namespace {

QString g_section;
bool g_ok = false;
bool g_useUnderline = false;
bool g_useAlignment = false;

PrinterFontSource g_source;
QStringList g_names;
short g_count = 0;

PrinterFontFault g_fault;

// One step under the common error box: Retry repeats it, Ignore skips it, Abort ends the
// routine.
TrapOutcome Trapped(const QString& context, int index, const std::function<void()>& step) {
    // Without an installed fault hook the answer is 0, which injects no error into the step.
    return RunCheckedStep(context, [&] { return g_fault ? g_fault(context, index) : 0; }, step);
}

// Pins a value outside the short range to the nearer end, so 40000 becomes 32767 instead of
// wrapping to a negative number.
short ShortOf(long value) {
    return short(std::clamp<long>(value, -32768, 32767));
}

} // namespace

bool ShowFontDialog(const QString& section) {
    // Cleared before the dialog opens, so a run that never calls SetFontDlgOK(true) returns false
    // even when the previous one ended with OK.
    g_ok = false;
    g_section = section;
    frmFont dialog(QApplication::activeWindow());
    dialog.exec();
    return g_ok;
}

QString FontIniSection() {
    return g_section;
}
bool FontDlgOK() {
    return g_ok;
}
void SetFontDlgOK(bool ok) {
    g_ok = ok;
}
void SetFontUseUnderline(bool on) {
    g_useUnderline = on;
}
bool GetFontUseUnderline() {
    return g_useUnderline;
}
void SetFontUseAlignment(bool on) {
    g_useAlignment = on;
}
bool GetFontUseAlignment() {
    return g_useAlignment;
}

void ReadFontSettings(const QString& section, QString& name, bool& bold, bool& italic, short& size,
                      short& underline, short& alignment, long& foreColor, long& backColor) {
    name = ReadQMWinIni(section, QStringLiteral("FontName"));
    bold = ReadQMWinIniBool(section, QStringLiteral("FontBold"), false);
    italic = ReadQMWinIniBool(section, QStringLiteral("FontItalic"), false);
    size = ShortOf(ReadQMWinIniNum(section, QStringLiteral("FontSize"), 0));
    foreColor = ReadQMWinIniNum(section, QStringLiteral("FontForecolor"), 0);
    backColor = ReadQMWinIniNum(section, QStringLiteral("FontBackcolor"), FontDefaultBackcolor);
    // With an option off, its key is not looked up and the caller gets the "as is" code. With it
    // on, a missing key gives 1 in both cases, but that means "as is" for the underline and Left
    // for the alignment.
    underline = g_useUnderline ? ShortOf(ReadQMWinIniNum(section, QStringLiteral("FontUnderline"), 1))
                               : FontUnderlineAsIs;
    alignment = g_useAlignment ? ShortOf(ReadQMWinIniNum(section, QStringLiteral("FontAlignment"), 1))
                               : FontAlignAsIs;
}

SettingsImage FontSettingsImage(const QString& name, bool bold, bool italic, short size, short underline,
                                short alignment, long foreColor, long backColor) {
    const QString& s = g_section;
    SettingsImage image = {
        {s, QStringLiteral("FontName"), name},
        {s, QStringLiteral("FontBold"), bold ? QStringLiteral("1") : QStringLiteral("0")},
        {s, QStringLiteral("FontItalic"), italic ? QStringLiteral("1") : QStringLiteral("0")},
        {s, QStringLiteral("FontSize"), vb::Str(int(size))},
        {s, QStringLiteral("FontForecolor"), vb::Str(static_cast<long long>(foreColor))},
        {s, QStringLiteral("FontBackcolor"), vb::Str(static_cast<long long>(backColor))},
    };
    // A switched-off option leaves its key out of the image, so a value already stored under it
    // stays untouched.
    if (g_useUnderline) image.push_back({s, QStringLiteral("FontUnderline"), vb::Str(int(underline))});
    if (g_useAlignment) image.push_back({s, QStringLiteral("FontAlignment"), vb::Str(int(alignment))});
    return image;
}

void WriteFontSettings(const QString& name, bool bold, bool italic, short size, short underline,
                       short alignment, long foreColor, long backColor) {
    const SettingsBoxScope box;
    for (const SettingValue& v :
         FontSettingsImage(name, bold, italic, size, underline, alignment, foreColor, backColor))
        WriteQMWinIni(v.section, v.key, v.value);
}

// For example 33023 (0x80FF) gives red 255, green 128 and blue 0. Bits above the lowest 24 are
// ignored.
QColor ColorFromRGBValue(long value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

long RGBValueFromColor(const QColor& color) {
    return long(color.red()) | (long(color.green()) << 8) | (long(color.blue()) << 16);
}

void SetPrinterFontSource(PrinterFontSource source) {
    g_source = std::move(source);
}

const QStringList& PrinterFontNames() {
    return g_names;
}

short PrinterFontCount() {
    return g_count;
}

void ResetPrinterFontCache() {
    g_names.clear();
    g_count = 0;
}

void GetPrinterFonts(int kind, QLabel* label) {
    // The printer prints with the fonts the desktop offers it.
    const QStringList fonts = g_source ? g_source() : QFontDatabase::families();
    const int n = int(fonts.size());
    // The cache is judged by its count alone: a new set of names of the same size is not noticed
    // until ResetPrinterFontCache sets the count to 0.
    if (n == g_count) return;
    HourglassOn();
    if (kind == 0) ShowProgress(QStringLiteral("Loading Fonts"), QStringLiteral("Loading Fonts"), QString());
    g_names = QStringList();
    g_names.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TrapOutcome next =
            Trapped(QStringLiteral("Getting Printer Fonts"), i, [&] { g_names.append(fonts[i]); });
        if (next == TrapOutcome::Aborted) break;
        // A skipped name still takes a place, so positions and g_count keep matching the source
        // list; LoadFontNameList passes over the empty entry.
        if (next == TrapOutcome::Ignored) g_names.append(QString());
        g_count = ShortOf(i + 1);
        if (kind == 0) {
            // Counting from i + 1 lets the last font reach 100: with 4 fonts the second one
            // reports 2 / 4, or 50 percent.
            short percent = vb::CInt(double(i + 1) / n * 100.0);
            bool cancelled = false;
            UpdateProgress(QStringLiteral("Font ") + vb::Str(i + 1) + QStringLiteral(" of ") + vb::Str(n), percent,
                           cancelled);
            // The names taken so far stay usable. As g_count is then below n, unless this was the
            // last font, the next call loads again from the start.
            if (cancelled) break;
        } else if (kind == 1 && label) {
            label->setText(QStringLiteral("Loading Fonts ") + vb::Str(i + 1) + QStringLiteral(" of ") + vb::Str(n));
            label->repaint();
        }
    }
    if (kind == 0) CloseProgress();
    HourglassOff();
}

void LoadFontNameList(QListWidget* list, int kind, QLabel* label) {
    GetPrinterFonts(kind, label);
    list->clear();
    HourglassOn();
    // Both bounds are needed: when loading is aborted at the first name, g_names is already empty
    // while g_count still holds its former value.
    for (int i = 0; i < g_count && i < g_names.size(); ++i) {
        const TrapOutcome next = Trapped(QStringLiteral("Loading Font Names"), i, [&] {
            if (!g_names[i].isEmpty()) list->addItem(g_names[i]);
        });
        if (next == TrapOutcome::Aborted) {
            HourglassOff(); // the pointer must not stay an hourglass over the dialog
            return;
        }
    }
    HourglassOff();
}

void SetPrinterFontFault(PrinterFontFault fault) {
    g_fault = std::move(fault);
}

void FillFontSizeList(QListWidget* list) {
    static const int sizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 60, 72};
    for (int size : sizes)
        list->addItem(QString::number(size));
}

void PickColor(long& color, bool& cancelled, const QString& title) {
    const std::optional<QColor> chosen = desk::CurrentChooser().ChooseColour(ColorFromRGBValue(color), title);
    // An invalid colour is treated like a cancelled choice, so `color` is written only once there
    // is a usable value.
    if (!chosen || !chosen->isValid()) {
        cancelled = true;
        return;
    }
    color = RGBValueFromColor(*chosen);
    cancelled = false;
}

} // namespace mv
