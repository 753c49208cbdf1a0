/*
 * Builds the member form shared by the entry and card windows: a two-column grid of labelled line
 * boxes, each optionally followed by a drop-down list, a category "|" button or a calendar button,
 * then one tab per memo box, with a photo box beside the grid. Every box is kept in m_boxes and
 * every list in m_lists at field position minus one, so values(), setValues(), fieldText() and
 * box() reach any field by its position. The photo is held twice: the raw bytes in m_photo and a
 * decoded pixmap in m_picture. The photo label floats over a fixed-size placeholder; the event
 * filter keeps it there and toggles the enlarged size on a double click. Category lists stay empty
 * until fillCategoryLists(), and refillCategoryLists() empties and fills them again.
 */
#include "members/windows/MemberFormFields.h"

#include "common/DateTime.h"
#include "common/MemberRecord.h"
#include "common/text/TextFile.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WindowLoader.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/MainWindowHost.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Memo boxes run from the family-members position to textFieldCount; every position before them is
// a one-line box in the grid.
constexpr int memoPositionFirst = member::familyMembersPosition;
constexpr int lastLinePosition = memoPositionFirst - 1;
// Text positions run from 1 to textFieldCount, one fewer than member::fieldCount; m_boxes and
// m_lists hold one slot per text position.
constexpr int textFieldCount = member::fieldCount - 1;

// The photo box at its normal size and enlarged; the enlarged box keeps its top and its right edge.
constexpr QSize normalPhotoSize(87, 104);
// decodePhoto bounds pictures by twice this size, 602 by 720.
constexpr QSize enlargedPhotoSize(301, 360);

constexpr int arrowWidth = 18; // a drop-down list shows only its arrow beside its box
// The popup is at least this wide, even though the list itself shows only its arrow.
constexpr int listPopupWidth = 180;

// These two positions are the only ones that get a calendar button and that confirmDatesToStore()
// checks.
bool isDatePosition(int position)
{
    return position == 1 || position == member::birthDatePosition;
}

// For example, "b" and 7 give "b7", so each control's name carries its field position.
QString controlName(const char* prefix, int position)
{
    return QString::fromUtf8(prefix) + QString::number(position);
}

// The picture of photo bytes, decoded no larger than twice the enlarged box: a camera picture of many
// megabytes is decoded once at that size instead of being kept whole and scaled again at every move of
// the box. Null when the bytes hold no picture this program can show.
QImage decodePhoto(const QByteArray& bytes)
{
    // Empty bytes give a null image at once, so a member without a photo shows an empty box.
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize bound = enlargedPhotoSize * 2;
    // reader.size() reads only the header; when a format reports no size it is invalid, scaling is
    // skipped and the picture decodes at full size.
    const QSize size = reader.size();
    // Only pictures larger than the bound are shrunk. A 4000x3000 photo decodes at 602x451 (the
    // width limits it: 3000*602/4000 rounded down), while a 500x400 one stays 500x400.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

const QList<int>& MemberFormFields::categoryPositions()
{
    // Computed once, at the first call, from datastore::categoryNames(); every later call returns
    // the same list.
    static const QList<int> positions = [] {
        QList<int> list;
        for (const QString& category : datastore::categoryNames())
            list << member::fieldPosition(category);
        return list;
    }();
    return positions;
}

MemberFormFields::MemberFormFields(MainWindowHost* host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("MemberFormFields"));
    // Both lists start with one null slot per text position; only rows that have a drop-down list
    // fill a slot of m_lists.
    m_boxes.resize(textFieldCount);
    m_lists.resize(textFieldCount);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    for (int position = 1; position <= lastLinePosition; ++position) {
        auto* label = new QLabel(member::fieldName(position), this);
        label->setObjectName(controlName("标签", position));
        // Two fields per grid row: position 1 goes to row 0 column 0, position 2 to row 0 column
        // 2, and position 5 to row 2 column 0. Each row widget goes in the column after its label.
        const int row = (position - 1) / 2;
        const int column = ((position - 1) % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(makeRow(position), row, column + 1);
    }
    // Only the box columns 1 and 3 stretch, so extra width goes to the boxes while the labels keep
    // their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_memoTabs = new QTabWidget(this);
    m_memoTabs->setObjectName(QStringLiteral("选择夹2"));
    for (int position = memoPositionFirst; position <= textFieldCount; ++position) {
        auto* memo = new QPlainTextEdit(m_memoTabs);
        memo->setObjectName(controlName("b", position));
        // Tab moves focus out of the memo instead of typing a tab character.
        memo->setTabChangesFocus(true);
        m_boxes[position - 1] = memo;
        m_memoTabs->addTab(memo, member::fieldName(position));
    }
    m_memoTabs->setMinimumHeight(120);

    // The placeholder holds the photo's place in the layout. The photo label is in no layout, so
    // it can grow over its neighbours.
    m_photoPlace = new QWidget(this);
    m_photoPlace->setFixedSize(normalPhotoSize);
    m_photoPlace->installEventFilter(this);
    m_photoBox = new QLabel(this);
    m_photoBox->setObjectName(QStringLiteral("图片框1"));
    m_photoBox->setFrameShape(QFrame::Panel);
    m_photoBox->setFrameShadow(QFrame::Sunken);
    m_photoBox->setAlignment(Qt::AlignCenter);
    m_photoBox->setAutoFillBackground(true);
    m_photoBox->installEventFilter(this);

    m_photoButtons = new QVBoxLayout;
    m_photoButtons->setSpacing(3);
    auto* photoColumn = new QVBoxLayout;
    photoColumn->addWidget(m_photoPlace, 0, Qt::AlignHCenter);
    photoColumn->addLayout(m_photoButtons);
    photoColumn->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(photoColumn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_memoTabs, 1);

    // Puts the first memo box right after the last line box in the Tab chain, joining the grid to
    // the memo tabs.
    setTabOrder(m_boxes[lastLinePosition - 1], m_boxes[memoPositionFirst - 1]);
}

QWidget* MemberFormFields::makeRow(int position)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* box = new QLineEdit(row);
    box->setObjectName(controlName("b", position));
    box->setMinimumWidth(120);
    m_boxes[position - 1] = box;
    layout->addWidget(box, 1);

    const bool category = categoryPositions().contains(position);
    if (category || position == member::sexPosition) {
        auto* list = new QComboBox(row);
        list->setObjectName(controlName("组合框", position));
        // Only the arrow shows, and NoFocus keeps Tab moving from box to box.
        list->setFixedWidth(arrowWidth);
        list->setFocusPolicy(Qt::NoFocus);
        list->view()->setMinimumWidth(listPopupWidth);
        // The sex list has fixed items; the category lists stay empty until fillCategoryLists().
        if (position == member::sexPosition)
            list->addItems({ QStringLiteral("男"), QStringLiteral("女") });
        // Picking an item copies its text into the box; the box stays free text.
        connect(list, &QComboBox::activated, this,
            [this, list, position](int index) { setFieldText(position, list->itemText(index)); });
        m_lists[position - 1] = list;
        layout->addWidget(list);
    }
    if (category) {
        auto* edit = new QPushButton(QStringLiteral("|"), row);
        edit->setObjectName(controlName("按钮", position));
        edit->setFixedWidth(arrowWidth);
        // Not auto-default, so pressing Enter in the surrounding dialog does not press this
        // button.
        edit->setAutoDefault(false);
        edit->setFocusPolicy(Qt::NoFocus);
        const QString categoryName = member::fieldName(position);
        connect(edit, &QPushButton::clicked, this, [this, categoryName] {
            if (m_host)
                m_host->editCategoryList(categoryName);
        });
        layout->addWidget(edit);
    }
    if (isDatePosition(position)) {
        auto* dateBox = new QToolButton(row);
        dateBox->setObjectName(controlName("日期框", position));
        dateBox->setArrowType(Qt::DownArrow);
        dateBox->setFixedWidth(arrowWidth);
        dateBox->setFocusPolicy(Qt::NoFocus);
        dateBox->setPopupMode(QToolButton::InstantPopup);
        // The calendar sits in a menu through a QWidgetAction, so the tool button pops it up like
        // a drop-down list.
        auto* menu = new QMenu(dateBox);
        auto* calendar = new QCalendarWidget(menu);
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(calendar);
        menu->addAction(action);
        dateBox->setMenu(menu);
        // Only the date part is written, in the one date text form of the stored dates.
        auto choose = [this, position, menu](const QDate& date) {
            setFieldText(position, datetime::dateTimeToText(datetime::fromDate(date.year(), date.month(), date.day())));
            menu->close();
        };
        // A single click and activation (double click or Enter) both pick the date.
        connect(calendar, &QCalendarWidget::clicked, this, choose);
        connect(calendar, &QCalendarWidget::activated, this, choose);
        layout->addWidget(dateBox);
    }
    return row;
}

bool MemberFormFields::confirmDatesToStore()
{
    // Dates are checked in position order, and the first rejected one ends the walk, so later
    // dates are not asked about.
    for (int position = 1; position <= textFieldCount; ++position) {
        const QString text = fieldText(position);
        // Skipped: non-date fields, empty date boxes, and texts that datetime::toDateTime can
        // read.
        if (!isDatePosition(position) || text.isEmpty() || datetime::toDateTime(text))
            continue;
        const QString question
            = QStringLiteral("%1“%2”不是有效的日期，仍要按原样保存吗？").arg(member::fieldName(position), text);
        // Any answer other than Ok counts as going back to correct the date.
        if (ui::messageBox(question, ui::messageflags::Question | ui::messageflags::OkCancel) != ui::answers::Ok) {
            box(position)->setFocus();
            return false;
        }
    }
    return true;
}

memberrecords::MemberValues MemberFormFields::values() const
{
    memberrecords::MemberValues values;
    for (int position = 1; position <= textFieldCount; ++position)
        values.texts[position - 1] = fieldText(position);
    // The photo goes out as the bytes that were read, not re-encoded from the displayed pixmap.
    values.photo = m_photo;
    return values;
}

void MemberFormFields::setValues(const memberrecords::MemberValues& values)
{
    for (int position = 1; position <= textFieldCount; ++position)
        setFieldText(position, values.text(position));
    // An empty photo decodes to a null picture, which clears the photo box.
    setPhoto(values.photo);
}

void MemberFormFields::clear()
{
    // A default MemberValues feeds every box and the photo through setValues; the drop-down lists
    // are not touched.
    setValues({});
}

QString MemberFormFields::fieldText(int position) const
{
    QWidget* w = box(position);
    // The cast tells a line box from a memo box. A position out of range gives a null box and so
    // an empty string.
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    return {};
}

void MemberFormFields::setFieldText(int position, const QString& text)
{
    QWidget* w = box(position);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->setPlainText(text);
}

QWidget* MemberFormFields::box(int position) const
{
    // Positions outside 1..textFieldCount give null instead of indexing past the lists.
    return position >= 1 && position <= textFieldCount ? m_boxes[position - 1] : nullptr;
}

QComboBox* MemberFormFields::list(int position) const
{
    // Also null for an in-range field that has no drop-down list.
    return position >= 1 && position <= textFieldCount ? m_lists[position - 1] : nullptr;
}

void MemberFormFields::setPhoto(const QByteArray& bytes)
{
    // The bytes are kept as they are whatever they hold; only the display needs a picture format it knows.
    showPhoto(bytes, decodePhoto(bytes));
}

void MemberFormFields::showPhoto(const QByteArray& bytes, const QImage& picture)
{
    m_photo = bytes;
    m_picture = QPixmap::fromImage(picture);
    showPhoto();
}

void MemberFormFields::choosePhoto(const QString& dialogTitle)
{
    const std::optional<QString> path
        = ui::openFileName(dialogTitle, QStringLiteral("图片(*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp"));
    // A cancelled dialog gives no path and leaves the photo as it was.
    if (!path)
        return;
    QByteArray bytes;
    QString error;
    if (!textfile::readFileBytes(*path, &bytes, &error)) {
        ui::messageBox(error, ui::messageflags::Warning);
        return;
    }
    // A file that is no picture would be stored as a photo that never shows.
    const QImage picture = decodePhoto(bytes);
    if (picture.isNull()) {
        ui::messageBox(QStringLiteral("文件 %1 不是图片，不能作为照片。").arg(*path), ui::messageflags::Warning);
        return;
    }
    showPhoto(bytes, picture);
}

void MemberFormFields::fillCategoryLists()
{
    addCategoryItems(false);
}

void MemberFormFields::refillCategoryLists()
{
    addCategoryItems(true);
}

void MemberFormFields::addCategoryItems(bool emptyFirst)
{
    // Each category's list is found by its field position; makeRow made a list for every position
    // in categoryPositions(), which is built from the same names.
    for (const QString& category : datastore::categoryNames()) {
        QComboBox* combo = list(member::fieldPosition(category));
        // Without emptying, items are appended after the current ones, so fillCategoryLists()
        // suits only the first fill and refillCategoryLists() every later one.
        if (emptyFirst)
            combo->clear();
        // A missing list is created empty and leaves its drop-down list as it is.
        combo->addItems(datastore::readCategoryList(category));
    }
}

void MemberFormFields::togglePhotoSize()
{
    // The state flips first, so placePhotoBox() lays the box out for the new size.
    m_enlarged = !m_enlarged;
    placePhotoBox();
}

void MemberFormFields::placePhotoBox()
{
    const QRect place = m_photoPlace->geometry();
    if (m_enlarged) {
        m_photoBox->setGeometry(
            QRect(QPoint(place.right() + 1 - enlargedPhotoSize.width(), place.top()), enlargedPhotoSize));
        // Raised so it covers the grid boxes it now overlaps.
        m_photoBox->raise();
    } else {
        m_photoBox->setGeometry(place);
    }
    showPhoto();
}

void MemberFormFields::showPhoto()
{
    if (m_picture.isNull()) {
        m_photoBox->setPixmap(QPixmap());
        return;
    }
    // Enlarged the picture shows at its own size unless it does not fit; at the normal size it fills the box.
    // Both keep the picture's proportions.
    const QSize room = m_photoBox->contentsRect().size();
    QPixmap shown = m_picture;
    // Enlarged, a 200x150 picture shows at 200x150 when it fits. In the normal box the picture is
    // always scaled to the room, up or down.
    if (!m_enlarged || shown.width() > room.width() || shown.height() > room.height())
        shown = m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_photoBox->setPixmap(shown);
}

bool MemberFormFields::eventFilter(QObject* watched, QEvent* event)
{
    // The layout moves and resizes the placeholder, not the free-standing label, so every move or
    // resize of the placeholder is copied onto the label.
    if (watched == m_photoPlace && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placePhotoBox();
    else if (watched == m_photoBox && event->type() == QEvent::MouseButtonDblClick && m_enlargeable)
        togglePhotoSize();
    // Events are always passed on, never consumed, so the watched widgets still handle them.
    return QWidget::eventFilter(watched, event);
}

void refillLoadedMemberForms()
{
    // Windows are found by object name; one that is not loaded, or that has no form, is skipped.
    for (const QString& windowName : { QStringLiteral("MemberEntryWindow"), QStringLiteral("MemberCardWindow") }) {
        if (QWidget* window = ui::findLoadedWindow(windowName)) {
            if (auto* form = window->findChild<MemberFormFields*>())
                form->refillCategoryLists();
        }
    }
}
