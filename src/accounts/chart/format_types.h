#pragma once
// Account format types: the kind of holding a chart row or an account stands for (bank
// account, stock, bond, sold security, private equity ...), stored in Format_Type of the
// Accounts and COA tables. Each user keeps its own table of names and passes it along.
#include <QString>

#include <array>
#include <stdexcept>

namespace mv {

inline constexpr int kFormatTypeCount = 60; // 0 to 59; 0 = no format
using FormatNameTable = std::array<QString, kFormatTypeCount>;

// A subscript outside a table's bounds (the run-time error 9 of the original).
class ChartSubscriptError : public std::out_of_range {
public:
    explicit ChartSubscriptError(const char* what) : std::out_of_range(what) {}
    int Number() const { return 9; }
};

// The 60 names, element 0 the empty text.
void FillFormatNames(FormatNameTable& table);
// The account lists' loader: the same names. Its two scratch arrays were never read by
// anyone, so they are not part of this interface.
void FillFormatFields(FormatNameTable& table);
// "(none)" for 0; "<name> (<n>)" for 1..59; "Format # (<n>)" for any other number.
QString FormatText(const FormatNameTable& table, qint16 n);
// The display texts of 0..59 joined by the separator.
QString FormatList(const FormatNameTable& table, const QString& separator);
// The first n 0..59 whose display text equals the text exactly; 0 when none does.
qint16 FormatfromText(const QString& text, const FormatNameTable& table);

} // namespace mv
