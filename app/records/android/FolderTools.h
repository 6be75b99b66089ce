#pragma once
// Small folder helpers of the record manager's transfers.

#include <QString>

#include <filesystem>

class QWidget;

// Deletes every *.xml and then every *.txt file of the folder (not below it);
// failures are ignored.
void DeleteXmlAndTxtFiles(const std::filesystem::path& folder);

// Lets the user choose a folder. out is emptied first; a chosen folder whose
// path cannot be had shows "Failed to select path!"; cancelling shows nothing.
// True when out holds a folder.
bool SelectFolder(QString& out, QWidget* owner);
