#include "common/ui/Application.h"

#include "common/ui/UiTesting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {

QString& chosenProgramName()
{
    static QString name;
    return name;
}

// The few texts of Qt's standard dialogs its Chinese translation leaves in English.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("驱动器");
        return {};
    }
};

// Room in a title bar beside the title: the window's icon and margins, and each of its buttons.
constexpr int titleBarIconAndMargins = 40;
constexpr int titleBarButtonWidth = 30;

} // namespace

void useChineseSystemFormats()
{
    if (qEnvironmentVariableIsEmpty("LC_ALL")) {
        qputenv("LC_TIME", "zh_CN.UTF-8");
    }
}

void setUpChineseProgram(QCoreApplication& application, const QString& programName)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installQtTranslations(application);
    QCoreApplication::installTranslator(new MissingQtTexts(&application));
    chosenProgramName() = programName;
}

QString programName()
{
    return chosenProgramName().isEmpty() ? QCoreApplication::applicationName() : chosenProgramName();
}

bool installQtTranslations(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int titleBarWidth(const QString& title, Qt::WindowFlags flags)
{
    int buttons = 3;
    if (flags.testFlag(Qt::CustomizeWindowHint)) {
        buttons = int(flags.testFlag(Qt::WindowMinimizeButtonHint)) + int(flags.testFlag(Qt::WindowMaximizeButtonHint))
            + int(flags.testFlag(Qt::WindowCloseButtonHint));
    }
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarIconAndMargins + buttons * titleBarButtonWidth;
}

void fitWidthToTitle(QWidget& window)
{
    const int needed
        = titleBarWidth(window.windowTitle().isEmpty() ? programName() : window.windowTitle(), window.windowFlags());
    if (window.minimumWidth() == window.maximumWidth()) {
        if (window.width() < needed)
            window.setFixedWidth(needed);
    } else {
        // Only the width the window opens with: its minimum stays the one its layout gives.
        const QSize opening = window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint();
        if (opening.width() < needed)
            window.resize(needed, opening.height());
    }
    // A window placed at the screen's edge stays on the screen when it grows.
    if (window.testAttribute(Qt::WA_Moved) && window.screen()) {
        const QRect screen = window.screen()->geometry();
        if (window.x() + window.width() > screen.right() + 1)
            window.move(std::max(screen.left(), screen.right() + 1 - window.width()), window.y());
    }
}

void setShownWindowTitle(QWidget& window, const QString& title)
{
    window.setWindowTitle(title);
    if (!title.isEmpty() || !window.isWindow())
        return;
    // The window system is handed a blank, which it shows as it is; the widget's own title stays empty.
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->setTitle(QStringLiteral(" "));
}

namespace {

// Remembers the window's size while the part is hidden and gives it back when the part hides again. (The
// window has grown before the part is told it shows.)
class ShrinkBack : public QObject
{
public:
    explicit ShrinkBack(QWidget* part)
        : QObject(part)
        , m_part(part)
        , m_window(part->window())
    {
        part->installEventFilter(this);
        if (m_window != part)
            m_window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize && m_part->isHidden())
            m_before = m_window->size();
        else if (watched == m_part && event->type() == QEvent::Hide && m_window && m_before.isValid()) {
            // Once the window's layout has let go of the part.
            const QSize before = m_before;
            QPointer<QWidget> shrinking(m_window.data());
            QMetaObject::invokeMethod(
                this,
                [shrinking, before] {
                    if (!shrinking)
                        return;
                    if (QLayout* layout = shrinking->layout())
                        layout->activate();
                    shrinking->resize(shrinking->size().boundedTo(before.expandedTo(shrinking->minimumSizeHint())));
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* m_part;
    QPointer<QWidget> m_window;
    QSize m_before;
};

} // namespace

void shrinkBackWhenHidden(QWidget* part)
{
    if (part)
        new ShrinkBack(part);
}

void centreOn(QWidget& window, const QWidget* over)
{
    if (!over)
        return;
    // The size it will show at: its layout may still widen it to the least its controls need.
    const QSize inner = (window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint())
                            .expandedTo(window.minimumSizeHint());
    // A window's position is that of its frame, which it does not have before it shows: it will get one
    // like the frame of `over`.
    const QWidget* target = over->window();
    const QSize size = inner + (target->frameGeometry().size() - target->size());
    const QRect targetFrame = target->frameGeometry();
    QPoint topLeft = targetFrame.center() - QPoint(size.width() / 2, size.height() / 2);
    if (const QScreen* screen = over->screen()) {
        const QRect room = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    }
    window.move(topLeft);
}

namespace {

bool isClosableWindow(const QWidget* window, const QWidget* keep)
{
    if (!window || window == keep || !window->isVisible() || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// A window that refused to close stays in front, where the operator can go on with it; answers false.
bool bringForward(QWidget* window)
{
    window->raise();
    window->activateWindow();
    return false;
}

} // namespace

bool closeOtherWindows(const QWidget* keep)
{
    // A modal dialog blocks the windows under it: it closes first, and the one under it next.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!isClosableWindow(modal, keep))
            break;
        QPointer<QWidget> guarded(modal);
        modal->close();
        if (guarded && guarded->isVisible())
            return bringForward(guarded);
    }
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (isClosableWindow(window, keep))
            windows << window;
    }
    for (const QPointer<QWidget>& window : windows) {
        // A window closed with its owner is already gone.
        if (!isClosableWindow(window, keep))
            continue;
        // In front while it asks, so that the operator sees what its question is about.
        window->raise();
        window->close();
        if (window && window->isVisible())
            return bringForward(window);
    }
    return true;
}

void endProgram(int exitCode)
{
    if (testing::isTestMode()) {
        testing::detail::recordProgramEnd(exitCode);
        return;
    }
    QCoreApplication::exit(exitCode);
}

} // namespace ui
