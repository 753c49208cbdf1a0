#include "common/ui/ProgramStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace ui {

namespace {

class ProgramStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The base of the program style once one is set; the application's style may be a style-sheet style
// around it, which does not tell its base.
QString& chosenStyleName()
{
    static QString name;
    return name;
}

} // namespace

void setProgramStyle(const QString& baseStyle)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QString name = baseStyle.isEmpty() ? programStyleName() : baseStyle;
    QStyle* base = QStyleFactory::create(name);
    if (!base)
        return;
    chosenStyleName() = base->name();
    QApplication::setStyle(new ProgramStyle(base));
}

QString programStyleName()
{
    if (!chosenStyleName().isEmpty())
        return chosenStyleName();
    return QApplication::style() ? QApplication::style()->name() : QString();
}

} // namespace ui
