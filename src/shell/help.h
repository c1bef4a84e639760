#pragma once
// Context help: the help file at a topic, its index, contents and search, through the
// desktop's help viewer; and the "Missing help file" notice.
#include <QString>

class QWidget;

namespace mv {

// "Contents", "Index" (or empty), "Search for Help on", or a keyword of the help index.
void CallHelp(const QString& topic);
// The help file's page of a numbered help topic (a message box's Help button).
void CallHelpContext(int context);
void CallHelpForm(const QWidget* window);
bool IsChmFile(const QString& fileName);
void CloseHelp();
// The page of a topic inside the help file; the "Missing help file" box when the file is
// missing or empty.
void ShowHelpTopic(QWidget* window, const QString& helpFile, const QString& topic);
void ShowHelpContents(QWidget* window, const QString& helpFile);
// The box itself.
void ShowMissingHelpFile(const QString& helpFile);
// Resets the test-mode trace prompt (tests).
void ResetHelpTrace();

} // namespace mv
