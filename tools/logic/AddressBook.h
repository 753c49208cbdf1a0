#pragma once

#include "common/records/RecordTable.h"

#include <QString>

#include <optional>

// Each operator's address book: the table 通讯录/<operator> of six texts, and the copy of it in
// 通讯录备份/<operator> that every 退出 of the address-book window renews.
namespace addressbook {

inline const QString folderName = QStringLiteral("通讯录");
inline const QString backupFolderName = QStringLiteral("通讯录备份");
inline const QString sortTableName = QStringLiteral("通讯录排序");
inline const QString nameField = QStringLiteral("姓名");

records::FieldDefinitions bookFields();

// dataDirectory + "/通讯录/" + operator, and the copy's path; nothing for a name that could lead out of
// the folder.
std::optional<QString> bookPath(const QString& operatorName);
std::optional<QString> backupPath(const QString& operatorName);

// What opening the book at the window's creation did.
struct OpenResult
{
    bool ok = false;
    // Not empty when the user must be told something: the book was damaged and put aside, and what it was
    // rebuilt from; or why the book cannot be used at all (then ok is false).
    QString message;
    QString keptAsidePath; // where a damaged book was put, with its extension
};
// Creates a missing book; a book that cannot be opened is renamed (so nothing of it is lost) and rebuilt
// from the copy of the last 退出, or made anew and empty when there is no readable copy.
OpenResult openOrCreateBook(const QString& operatorName);

// The record number of the first contact that holds `keyword` in one of its six fields, letter case
// ignored; 0 when there is none, nothing when the book cannot be read.
std::optional<int> findContact(const QString& operatorName, const QString& keyword, QString* error = nullptr);

// Rewrites the book in the order of 姓名 through the scratch table 通讯录排序, which is removed again.
// The caller unbinds any grid from the book first.
bool sortBook(const QString& operatorName, QString* error = nullptr);

// Renews the copy in 通讯录备份 (creating the folder); false when the book cannot be opened or copied.
bool backupBook(const QString& operatorName, QString* error = nullptr);

} // namespace addressbook
