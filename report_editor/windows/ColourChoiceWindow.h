#pragma once

#include <QDialog>

#include <optional>

class QColorDialog;
class QLabel;
class QPushButton;

// "请选择颜色:": a prompt over a colour picker. The picker starts at its own default colour, not at the
// colour of the cells the choice is for. Closing the window by its title bar counts as cancelling.
class ColourChoiceWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ColourChoiceWindow(const QString& prompt, QWidget* parent = nullptr);

    bool colourChosen() const { return m_chosen; }
    // The chosen colour as 0x00BBGGRR.
    int chosenColour() const { return m_colour; }
    QColorDialog* picker() const { return m_picker; }

    // Loads the window as a dialog with `prompt`; the chosen colour (0x00BBGGRR), nothing when cancelled.
    static std::optional<int> chooseColour(const QString& prompt, QWidget* parent = nullptr);

private:
    QLabel* m_prompt = nullptr;
    QColorDialog* m_picker = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_chosen = false;
    int m_colour = 0;
};
