/*
 * Runs the login stage of the program. create checks the data directory, shows the splash and uses
 * its first paint to start prepare, which reads the unit name and the operator list, shows the
 * hint only while the administrator still has the initial password, and restores the remembered
 * operator. prepare does its work at most once, whether the paint or the splash timer reaches it
 * first, and keeps its outcome in m_preparation for create to report after the splash. logIn
 * checks the basic-settings record and the password, remembers the operator's position and hands
 * over to the main-window maker, while closeEvent refuses every close until then.
 */
#include "foundation/windows/LoginWindow.h"

#include "common/settings/InstallationSettings.h"
#include "common/text/TextRoutines.h"
#include "common/ui/Application.h"
#include "common/ui/ButtonIcons.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/BasicSettings.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/ProgramName.h"
#include "foundation/logic/ProgramState.h"
#include "foundation/windows/OperatorWindowSupport.h"
#include "foundation/windows/SplashWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString miscSection = QStringLiteral("杂项");
// The remembered operator is stored as a position in the list, not as a name.
const QString lastOperatorKey = QStringLiteral("上次登陆用户");

// Two linked rings, the picture beside the fields.
QPixmap ringsPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Two 16-pixel circles with a 3-pixel pen, the first spanning x 3 to 19 and the second 13 to
    // 29, so they overlap inside the transparent 32-pixel square.
    painter.setPen(QPen(QColor(0xc8, 0x9b, 0x2a), 3));
    painter.drawEllipse(QRectF(3, 8, 16, 16));
    painter.setPen(QPen(QColor(0xb0, 0x24, 0x3a), 3));
    painter.drawEllipse(QRectF(13, 8, 16, 16));
    return pixmap;
}

// The banner: the same text twice, two pixels apart, the lower one as its shadow.
QWidget* banner(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setFixedHeight(44);
    QFont font = area->font();
    font.setPointSize(17);
    font.setBold(true);
    // Index 0 is the grey shadow; being created first, it lies beneath the red text label made
    // second.
    const QString colours[] = { QStringLiteral("#9a9a9a"), QStringLiteral("#8b1a2b") };
    const QString names[] = { QStringLiteral("透明标签2"), QStringLiteral("透明标签1") };
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(programname::full, area);
        label->setObjectName(names[i]);
        label->setFont(font);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colours[i]));
        label->adjustSize();
        // The shadow goes to (16, 8) and the text to (14, 6), giving the two-pixel offset.
        label->move(14 + (i == 0 ? 2 : 0), 6 + (i == 0 ? 2 : 0));
    }
    return area;
}

} // namespace

LoginWindow::LoginWindow(std::function<QWidget*()> makeMainWindow, QWidget* parent)
    : QWidget(parent)
    , m_makeMainWindow(std::move(makeMainWindow))
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("用户登陆窗口"));

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("外形框1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setFixedSize(32, 32);
    picture->setPixmap(ringsPicture());

    auto* nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setObjectName(QStringLiteral("标签3"));
    m_operators = new QComboBox(this);
    m_operators->setObjectName(QStringLiteral("组合框1"));
    m_operators->setMinimumWidth(180);

    auto* passwordLabel = new QLabel(QStringLiteral("密码："), this);
    passwordLabel->setObjectName(QStringLiteral("标签1"));
    m_password = operators::newPasswordBox(QStringLiteral("编辑框1"), this);

    m_hint = new QLabel(
        QStringLiteral("管理员初始密码：") + InstallationSettings::get().initialAdministratorPassword, this);
    m_hint->setObjectName(QStringLiteral("标签2"));

    m_confirm = new QPushButton(QStringLiteral("确 定"), this);
    m_confirm->setObjectName(QStringLiteral("超级按钮1"));
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("超级按钮2"));

    // create starts this timer; its timeout ends the splash through closeSplash.
    m_splashTimer = new QTimer(this);
    m_splashTimer->setObjectName(QStringLiteral("时钟1"));

    auto* fields = new QGridLayout;
    fields->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    fields->addWidget(nameLabel, 0, 1);
    fields->addWidget(m_operators, 0, 2);
    fields->addWidget(passwordLabel, 1, 1);
    fields->addWidget(m_password, 1, 2);
    fields->addWidget(m_hint, 2, 1, 1, 2);
    fields->setColumnStretch(2, 1);
    fields->setHorizontalSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_exit);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 12);
    layout->addWidget(banner(this));
    layout->addWidget(rule);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The window takes its layout's natural size, widened to at least 340 pixels, and cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));

    connect(m_splashTimer, &QTimer::timeout, this, &LoginWindow::closeSplash);
    connect(m_confirm, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
    connect(m_exit, &QPushButton::clicked, this, [] { ui::endProgram(0); });
    connect(m_operators, &QComboBox::activated, m_operators, [this] { m_operators->setFocus(); });
}

bool LoginWindow::create(int splashMilliseconds)
{
    // Without a data directory nothing else runs: the error is shown, the program's end is asked
    // for with code 1 and create returns false.
    if (!datastore::holdsDataDirectory()) {
        ui::messageBox(
            QStringLiteral("当前文件夹 %1 不是数据目录（其中没有基本设置、dlmm 和数据库等表文件），程序将结束。\n\n"
                           "请在数据目录中启动本程序；或者用命令\n    matchdesk --install-data 文件夹\n"
                           "建立一个新的数据目录，再在那个文件夹中启动。")
                .arg(QDir::toNativeSeparators(datastore::dataDirectory())),
            ui::messageflags::Error, QStringLiteral("错误"));
        ui::endProgram(1);
        return false;
    }
    QString error;
    {
        // The splash lives only in this block; m_splash guards eventFilter and closeSplash against
        // it, and it is cleared before the splash is destroyed.
        SplashWindow splash;
        if (!splash.create(&error))
            return operators::reportDamage(error);
        m_splash = &splash;
        // The login window is made ready while the splash shows (the operator list and the check of the
        // administrator's password take a while), so that it stands on the screen as the splash closes.
        splash.installEventFilter(this);
        // The timer starts before loadDialog, so the timeout can close the splash that loadDialog
        // shows.
        m_splashTimer->start(splashMilliseconds);
        ui::loadDialog(splash);
        m_splash.clear();
    }
    // Covers a splash that closed before its first paint or the timer could start prepare;
    // otherwise prepare has already run and returns at once.
    prepare();
    // An empty reason means every read succeeded.
    if (!m_preparation->isEmpty())
        return operators::reportDamage(*m_preparation);
    return true;
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Once the splash has been drawn: its picture is on the screen while the preparation runs.
    if (watched == m_splash && event->type() == QEvent::Paint && !m_preparationQueued) {
        m_preparationQueued = true;
        // A zero timer defers the reads until the paint has finished, so the splash is visible
        // while they run.
        QTimer::singleShot(0, this, &LoginWindow::prepare);
    }
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::prepare()
{
    // The queued call and closeSplash both lead here; the first does the work and the other
    // returns. Setting m_preparation before any read makes a failed preparation count as done too.
    if (m_preparation)
        return;
    m_preparation = QString();
    QString error;
    const std::optional<QString> unitName = basicsettings::readUnitName(&error);
    if (!unitName) {
        // Each failure keeps its text and skips the rest, leaving the operator list empty.
        m_preparation = error;
        return;
    }
    ui::setShownWindowTitle(*this, *unitName);

    operators::Failure failure;
    const std::optional<QStringList> names = operators::operatorNames(&failure);
    if (!names) {
        m_preparation = failure.text;
        return;
    }
    // An operator table without its administrator has no password to compare: the hint stays. No record
    // comes before the administrator's, so his name finds his record.
    if (!names->isEmpty()) {
        const std::optional<bool> initial = operators::passwordMatches(
            names->first(), InstallationSettings::get().initialAdministratorPassword, &failure);
        if (!initial) {
            m_preparation = failure.text;
            return;
        }
        // The hint stays visible only while the initial password still opens the administrator's
        // record.
        m_hint->setVisible(*initial);
    }
    m_operators->addItems(*names);

    // A remembered position beyond the list (operators were deleted since) selects nothing.
    const double remembered = text::toNumber(datastore::readSetting(miscSection, lastOperatorKey, QStringLiteral("0")));
    // With three operators, a remembered 2 selects the third, 3 or -1 selects nobody, and 1.7
    // becomes position 1 through the int conversion.
    m_operators->setCurrentIndex(remembered >= 0 && remembered < m_operators->count() ? int(remembered) : -1);

    m_confirm->setIcon(ui::buttonIcon(ui::ButtonIcon::Confirm));
    m_exit->setIcon(ui::buttonIcon(ui::ButtonIcon::Exit));
    // The operator is usually the remembered one: the password can be typed and sent with Enter at once.
    m_password->setFocus();
    // Centres the window on its screen's available area; without a screen it stays where it is.
    if (const QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

void LoginWindow::logIn()
{
    // No login proceeds without the basic-settings record: a damaged store is reported as damage,
    // any other failure as a plain error.
    if (basicsettings::Failure failure; !basicsettings::ensureRecord(&failure)) {
        if (failure.damaged())
            operators::reportDamage(failure.text);
        else
            ui::messageBox(failure.text, ui::messageflags::Error, QStringLiteral("错误"));
        return;
    }

    const int position = m_operators->currentIndex();
    const QString name = position >= 0 ? m_operators->itemText(position) : QString();
    // The name is recorded before the password check, so a wrong password leaves it set as well;
    // with nobody selected it is empty.
    programState().currentOperatorName = name;

    bool matches = false;
    // With nobody selected, matches stays false and the attempt fails like a wrong password.
    if (position >= 0) {
        operators::Failure failure;
        const std::optional<bool> found = operators::passwordMatches(name, m_password->text(), &failure);
        if (!found) {
            operators::reportDamage(failure.text);
            return;
        }
        matches = *found;
    }

    if (!matches) {
        m_password->clear();
        m_password->setFocus();
        ui::messageBox(QStringLiteral("密码输入错误！"), ui::messageflags::Information, QStringLiteral("提示信息："));
        return;
    }
    // Only a successful login stores the position, as its decimal text.
    datastore::writeSetting(miscSection, lastOperatorKey, text::toText(position));
    // The flag must be set before the main window is made, because that window's creation closes
    // this one and closeEvent accepts only after a login.
    m_loggedIn = true;
    if (m_makeMainWindow)
        ui::loadIndependent(m_makeMainWindow());
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    // Until an operator has logged in nothing closes the login window, its title bar included; after the
    // login the main window's creation closes it.
    if (m_loggedIn)
        event->accept();
    else
        event->ignore();
}

void LoginWindow::closeSplash()
{
    // Stopping the timer makes the timeout act once.
    m_splashTimer->stop();
    // A splash that was never drawn (no screen to draw on) has not started the preparation.
    prepare();
    // m_splash is null once the splash is gone, so nothing is accepted then.
    if (m_splash)
        m_splash->accept();
}
