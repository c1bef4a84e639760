#pragma once
// Font settings of a window's grids and lists, kept as eight keys of the window's section of
// QMWIN.INI, and the Font dialog's driver: ShowFontDialog with its two options, the reader
// and the writer of the keys, the printer-font cache and the fillers of the name and size
// lists, and the colour chooser.
#include "shell/ini_settings.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;

namespace mv {

// Underline codes.
constexpr short FontUnderlineSingle = -1, FontUnderlineNone = 0, FontUnderlineAsIs = 1;
// Alignment codes written for "Left", "Center" and "Right" ("(As is)" is -1).
constexpr short FontAlignLeft = 1, FontAlignCenter = 4, FontAlignRight = 7, FontAlignAsIs = -1;
// The background colour of a missing key: white.
constexpr long FontDefaultBackcolor = 16777215;

// ---- The dialog's driver ----
// Shows frmFont on the section; true only when OK wrote the settings.
bool ShowFontDialog(const QString& section);
QString FontIniSection();
bool FontDlgOK();
void SetFontDlgOK(bool ok);
void SetFontUseUnderline(bool on);
bool GetFontUseUnderline();
void SetFontUseAlignment(bool on);
bool GetFontUseAlignment();

// ---- Reading and writing the keys ----
// Fills every value from the section's keys, with the defaults for missing or empty keys.
void ReadFontSettings(const QString& section, QString& name, bool& bold, bool& italic, short& size,
                      short& underline, short& alignment, long& foreColor, long& backColor);
// Writes the keys to FontIniSection(): FontName, FontBold, FontItalic, FontSize,
// FontForecolor, FontBackcolor, then FontUnderline and FontAlignment when their option is on.
void WriteFontSettings(const QString& name, bool bold, bool italic, short size, short underline,
                       short alignment, long foreColor, long backColor);
// Those keys as WriteFontSettings writes them.
SettingsImage FontSettingsImage(const QString& name, bool bold, bool italic, short size, short underline,
                                short alignment, long foreColor, long backColor);

// Colours are kept as the 32-bit RGB value with red in the low byte.
QColor ColorFromRGBValue(long value);
long RGBValueFromColor(const QColor& color);

// ---- Printer fonts ----
// Where the printer's fonts come from (the desktop's font families unless replaced).
using PrinterFontSource = std::function<QStringList()>;
void SetPrinterFontSource(PrinterFontSource source);
// The cache: names in the printer's order and how many are filled.
const QStringList& PrinterFontNames();
short PrinterFontCount();
void ResetPrinterFontCache();
// Brings the cache up to date. kind 0: the progress window with Cancel; 1: a running count
// in the label's caption; other: no feedback.
void GetPrinterFonts(int kind, QLabel* label);
// Refreshes the cache and fills the list with its names, in cache order.
void LoadFontNameList(QListWidget* list, int kind, QLabel* label);
// Tests: called before each name is taken ("Getting Printer Fonts" with the position) and
// before each is listed ("Loading Font Names"); a non-zero answer is the run-time error the
// step fails with.
using PrinterFontFault = std::function<int(const QString& context, int index)>;
void SetPrinterFontFault(PrinterFontFault fault);
// The 19 sizes 6..12, 14..28 by 2, 36, 48, 60, 72, appended to the list.
void FillFontSizeList(QListWidget* list);

// The colour chooser preselecting `color`: on a choice the new colour and cancelled false;
// on cancel or failure cancelled true and the colour unchanged.
void PickColor(long& color, bool& cancelled, const QString& title = QString());

} // namespace mv
