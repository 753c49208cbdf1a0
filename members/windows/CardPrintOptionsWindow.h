#pragma once

#include <QDialog>

class GridSheet;
class QCheckBox;
class QPushButton;

// 选择要打印的卡片内容: which memo rows the member card prints. Its 确 定 stores the choice in kqzt.ini, fills
// the card sheet and previews or prints it as cardOutputMode says; a close from the title bar does none
// of that.
class CardPrintOptionsWindow : public QDialog
{
    Q_OBJECT
public:
    CardPrintOptionsWindow(GridSheet& cardSheet, const QString& cardNumber, QWidget* parent = nullptr);

    QCheckBox* familyMembersBox() const { return m_familyMembers; }
    QCheckBox* partnerWishesBox() const { return m_partnerWishes; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void confirm();

    GridSheet& m_cardSheet;
    QString m_cardNumber;
    QCheckBox* m_familyMembers; // 选择框1
    QCheckBox* m_partnerWishes; // 选择框2
    QPushButton* m_confirm; // 按钮1
};
