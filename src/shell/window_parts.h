#pragma once
// Small pieces the windows are built from.
#include <QString>

class QGroupBox;
class QWidget;

namespace mv {

// The control's own font made bold, for good: a heading or a notice (the focus feedback of
// SetCaptionBold turns bold and back).
void SetFontBold(QWidget* control);
// A frame with its title, named as the window's code knows it.
QGroupBox* NewGroupBox(const char* name, const QString& title, QWidget* parent);

} // namespace mv
