#pragma once

#include "members/logic/MemberRecords.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

class MainWindowHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QVBoxLayout;

// The member boxes shared by the entry window and the card window: b1 to b31 with their labels, the drop-down
// lists beside the sex and category boxes (组合框4 to 组合框29), the "|" buttons that open a category's value
// list editor (按钮6 to 按钮29), the date boxes 日期框1 and 日期框5, the tabs 选择夹2 with the two memo boxes,
// and the photo box 图片框1. Each window has its own set; the handlers act only on that set. The "|" buttons
// open the category list editor of `host` (none: they do nothing).
class MemberFormFields : public QWidget
{
    Q_OBJECT
public:
    explicit MemberFormFields(MainWindowHost* host, QWidget* parent = nullptr);

    // The field positions of the twelve category rows, in the order their lists are filled.
    static const QList<int>& categoryPositions();

    memberrecords::MemberValues values() const;
    void setValues(const memberrecords::MemberValues& values);
    // Empties b1 to b31 and the photo; the drop-down lists keep their items.
    void clear();

    QString fieldText(int position) const;
    void setFieldText(int position, const QString& text);
    // The box of a field (a line box, or the memo box of 30 and 31).
    QWidget* box(int position) const;
    QComboBox* list(int position) const;

    // Before a save: for each date box whose text reads as no date (2023-02-30, a word) asks whether to
    // store it as it stands. False, with that box focused, when the operator goes back to correct it.
    // Empty date boxes ask nothing.
    bool confirmDatesToStore();

    QByteArray photo() const { return m_photo; }
    void setPhoto(const QByteArray& bytes);
    QLabel* photoBox() const { return m_photoBox; }
    // The column under the photo box where a window puts its photo buttons.
    QVBoxLayout* photoButtonArea() const { return m_photoButtons; }
    // The open-file dialog for a photo; a confirmed file's whole content becomes the photo. A cancelled
    // dialog leaves the photo; a file that cannot be read, or that holds no picture, is reported and
    // leaves it too.
    void choosePhoto(const QString& dialogTitle);

    // The first activation: the lines of each category list are appended to its drop-down list.
    void fillCategoryLists();
    // Empties the twelve category lists and fills them again from their files.
    void refillCategoryLists();

    // The card's photo box grows on a double click and shrinks again on the next one.
    void setPhotoEnlargeable(bool enlargeable) { m_enlargeable = enlargeable; }
    bool isPhotoEnlarged() const { return m_enlarged; }
    void togglePhotoSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeRow(int position);
    void addCategoryItems(bool emptyFirst);
    void placePhotoBox();
    void showPhoto();
    void showPhoto(const QByteArray& bytes, const QImage& picture);

    MainWindowHost* m_host;
    QList<QWidget*> m_boxes; // index position - 1
    QList<QComboBox*> m_lists; // index position - 1, null where a field has none
    QTabWidget* m_memoTabs = nullptr; // 选择夹2
    QLabel* m_photoBox = nullptr; // 图片框1
    QWidget* m_photoPlace = nullptr; // where the photo box stands at its normal size
    QVBoxLayout* m_photoButtons = nullptr;
    QByteArray m_photo;
    QPixmap m_picture;
    bool m_enlargeable = false;
    bool m_enlarged = false;
};

// Empties and refills the category lists of the entry window and of the card window, those that are loaded
// (the category list editor's 退 出).
void refillLoadedMemberForms();
