#pragma once
// Editable combo boxes as the windows build them.
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace mv {

// An editable combo box named name and made the buddy of its label; a typed text is not
// added to the list by Enter (the window keeps the history itself), and a list entry never
// completes what is typed: the box holds exactly the typed text.
QComboBox* NewTextCombo(QWidget* parent, const QString& name, QLabel* label);

} // namespace mv
