#pragma once
// Runtime behaviour the program's procedures take for granted: number texts, run-time
// error numbers and their descriptions.
#include <QString>

namespace vb {

// Run-time error numbers quoted by message texts and retry rules.
enum ErrorNumber : int {
    errReturnWithoutGoSub = 3,
    errInvalidCall = 5,
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscript = 9,
    errDivByZero = 11,
    errTypeMismatch = 13,
    errOutOfStringSpace = 14,
    errBadFileNameOrNumber = 52,
    errFileNotFound = 53,
    errBadFileMode = 54,
    errFileAlreadyOpen = 55,
    errDeviceIO = 57,
    errFileExists = 58,
    errDiskFull = 61,
    errInputPastEnd = 62,
    errBadFileName = 64,
    errTooManyFiles = 67,
    errDeviceUnavailable = 68,
    errPermissionDenied = 70,
    errDiskNotReady = 71,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidPattern = 93,
    errInvalidPropertyValue = 380,
    errUnloadInContext = 402,
    errPrinter = 482,
};

// Text of a run-time error number, as the platform's error facility would give it.
QString ErrorDescription(int number);

// A number in sign-column form: a blank before zero or a positive number, "-" before a
// negative one (Str(61) is " 61"). Doubles drop a zero fraction and use "." always.
QString Str(long long value);
QString Str(int value);
QString Str(double value);

// A tally of the boxes the program asked (messages, input boxes), kept by the box service: a
// count that only grows, for a step to tell whether it asked something.
void NoteBoxAsked();
unsigned long BoxesAsked();

} // namespace vb
