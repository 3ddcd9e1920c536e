/*
 * Turns the design tables of the main window into live Qt widgets and menus, and files them by
 * their design names in one map. buildControls walks the layout table in order, makes each widget
 * inside its already built parent, and then chains the Tab stops; buildMenus adds the menus and
 * their items to the same map. findControls reads that map into the typed struct the window's
 * actions use, so it has to run after both. A name that is missing or has the wrong type ends the
 * program there, which keeps a mismatch between tables and code from surfacing later as a null
 * pointer.
 */
#include "window/main_window_controls.h"

#include "window/main_window_layout.h"
#include "widgets/artwork.h"
#include "widgets/flat_widgets.h"
#include "widgets/fonts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <cassert>
#include <optional>
#include <unordered_map>

namespace trovela {

namespace {

QWidget* makeFrame(const QString& text, QWidget* parent) {
    auto* frame = new FrameBox(text, parent);
    // Qt then fills the frame with its palette's Window colour, the role in which makeControl puts
    // the design's back colour.
    frame->setAutoFillBackground(true);
    return frame;
}

QWidget* makeLabel(const QString& text, unsigned flags, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(((flags & look::centred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop);
    // A transparent label lets its parent show through, so a back colour given to it in the table
    // is not painted.
    label->setAutoFillBackground(!(flags & look::transparent));
    return label;
}

/// A text box; a borderless one paints its own fill and starts from its own palette,
/// which palette is set to.
QWidget* makeTextBox(const QString& text, const ControlStyle& style, QWidget* parent,
                     QPalette& palette) {
    // Stays null for a box with a border, and so also tells further down which way the back colour
    // is applied.
    FlatTextBox* flat = nullptr;
    QLineEdit* box = nullptr;
    if (style.flags & look::noBorder) {
        box = flat = new FlatTextBox(text, parent);
        // makeControl sets palette on the widget at the end; without this copy, the parent's
        // palette would replace the box's own.
        palette = flat->palette();
    } else {
        box = new QLineEdit(text, parent);
    }
    box->setAlignment((style.flags & look::centred) ? Qt::AlignCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    box->setReadOnly(style.flags & look::readOnly);
    // Zero sets no limit and leaves QLineEdit's default in force.
    if (style.maxLength > 0) {
        box->setMaxLength(style.maxLength);
    }
    if (flat && style.backColour) {
        flat->setFill(*style.backColour);
    } else if (style.backColour) {
        // Base is the role a QLineEdit fills its field with. The colour is only noted here and
        // takes effect when makeControl sets the palette.
        palette.setColor(QPalette::Base, *style.backColour);
    }
    return box;
}

QWidget* makeGraphicButton(const QString& text, const ControlStyle& style, QWidget* parent) {
    auto* button = new GraphicButton(text, parent);
    if (style.backColour) {
        button->setFace(*style.backColour);
    }
    return button;
}

QWidget* makeOption(const QString& text, unsigned flags, QWidget* parent) {
    auto* option = new QRadioButton(text, parent);
    // setStyle does not take ownership, so the style has to outlive every option that uses it.
    option->setStyle(optionStyle());
    // Radio buttons with the same parent exclude one another: if two rows of one frame were marked
    // selected, the one built last would stay checked.
    option->setChecked(flags & look::selected);
    return option;
}

/// The widget of one row of the design table, inside parent.
QWidget* makeControl(const ControlSpec& design, QWidget* parent) {
    const QString text = QString::fromUtf8(design.text);
    const ControlStyle& style = design.style;
    // Starts from the parent's colours, which are final by now, so a row without colours of its
    // own looks like the frame it lies in.
    QPalette palette = parent->palette();
    QWidget* widget = nullptr;
    switch (design.kind) {
    case ControlKind::Frame:
        widget = makeFrame(text, parent);
        break;
    case ControlKind::Label:
        widget = makeLabel(text, style.flags, parent);
        break;
    case ControlKind::TextBox:
        widget = makeTextBox(text, style, parent, palette);
        break;
    case ControlKind::Button:
        widget = new CaptionButton(text, parent);
        break;
    case ControlKind::GraphicButton:
        widget = makeGraphicButton(text, style, parent);
        break;
    case ControlKind::Option:
        widget = makeOption(text, style.flags, parent);
        break;
    case ControlKind::ComboBox:
        widget = new QComboBox(parent); // empty, so nothing is chosen
        break;
    case ControlKind::ListBox: {
        auto* list = new QListView(parent);
        // Every row is one line of the same font: the view then measures one row and
        // asks the model only for the rows it shows, however many there are.
        list->setUniformItemSizes(true);
        widget = list;
        break;
    }
    case ControlKind::ScrollBar:
        widget = new QScrollBar(Qt::Horizontal, parent);
        // Tab reaches it, so that the arrow keys step it; a click on it leaves the
        // focus where it was.
        widget->setFocusPolicy(Qt::TabFocus);
        break;
    case ControlKind::Shape:
        widget = new QWidget(parent);
        widget->setAutoFillBackground(true);
        break;
    }
    // Catches a kind that has no case above, in builds that keep asserts.
    assert(widget);
    // Text boxes and graphic buttons took their back colour above.
    if (design.kind != ControlKind::TextBox && design.kind != ControlKind::GraphicButton &&
        style.backColour) {
        palette.setColor(QPalette::Window, *style.backColour);
    }
    if (style.textColour) {
        // Labels draw their text with WindowText, buttons with ButtonText, and edit boxes and
        // lists with Text; setting all three makes one table colour work for every kind.
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            palette.setColor(role, *style.textColour);
        }
    }
    widget->setPalette(palette);
    widget->setObjectName(QString::fromStdString(design.name));
    widget->setFont(controlFont(style.font));
    // The rectangle is relative to the parent, so moving a frame carries its controls along.
    widget->setGeometry(design.rect);
    // An empty string means no tooltip; the pointer itself must not be null.
    if (*design.toolTip) {
        widget->setToolTip(QString::fromUtf8(design.toolTip));
    }
    // An explicit hide lasts: showing the window later does not bring the control back.
    if (style.flags & look::hidden) {
        widget->hide();
    }
    return widget;
}

/// The control named name, which must be a T.
template <typename T> T* find(const ControlsByName& controls, const QString& name) {
    // An unknown name and a control of another type both give null here, so both end in the fatal
    // message and callers need no check of their own.
    T* control = qobject_cast<T*>(controls.value(name));
    if (!control) {
        qFatal("main window: no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    }
    return control;
}

template <typename T> T* find(const ControlsByName& controls, const char* name) {
    return find<T>(controls, QString::fromUtf8(name));
}

/// Whether the user can put the focus on a control of this kind.
bool takesFocus(ControlKind kind) {
    return kind != ControlKind::Frame && kind != ControlKind::Label && kind != ControlKind::Shape;
}

/// Chains the controls for Tab: frame by frame in the tab order of the frames, and
/// inside each in the layout's order.
void orderTabStops(const ControlsByName& controls) {
    const auto& layout = mainWindowLayout();
    std::unordered_map<std::string, const ControlSpec*> byName;
    for (const ControlSpec& design : layout) {
        // The pointers lead into the layout table itself, which must not change while they are in
        // use.
        byName.emplace(design.name, &design);
    }
    // The frame of the client area that holds design, directly or through inner frames.
    const auto outerFrame = [&](const ControlSpec& design) {
        const ControlSpec* at = &design;
        // Climbs until a row has no parent. For a control in A, with A inside B and B in the
        // client area, the result is B; a control lying directly in the client area yields its own
        // name and needs its own place in the tab order.
        while (!at->parent.empty()) {
            at = byName.at(at->parent);
        }
        return at->name;
    };
    const auto& frames = mainWindowTabOrder();
    // One group for each frame, in tab order. With frames A, B and layout rows b1, a1, b2 the
    // groups are [a1] and [b1, b2], which chain as a1, b1, b2.
    std::vector<std::vector<QWidget*>> stops(frames.size());
    for (const ControlSpec& design : layout) {
        if (!takesFocus(design.kind)) {
            continue;
        }
        const auto frame = std::find(frames.begin(), frames.end(), outerFrame(design));
        if (frame == frames.end()) {
            qFatal("main window: %s lies in a frame without a place in the tab order",
                   design.name.c_str());
        }
        stops[static_cast<std::size_t>(frame - frames.begin())].push_back(
            qobject_cast<QWidget*>(controls.value(QString::fromStdString(design.name))));
    }
    QWidget* previous = nullptr;
    for (const auto& group : stops) {
        for (QWidget* widget : group) {
            // previous carries over from group to group, so the last stop of one frame leads to
            // the first of the next, and an empty group is passed over. The pairs must be linked
            // in this order, since each call places widget right after previous.
            if (previous) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
}

} // namespace

ControlsByName buildControls(QWidget& client) {
    ControlsByName controls;
    std::optional<QCursor> pen; // the save buttons' cursor, decoded once for all of them
    for (const ControlSpec& design : mainWindowLayout()) {
        // A row's parent must stand earlier in the layout table, as it is looked up among the
        // widgets built so far.
        QWidget* parent =
            design.parent.empty()
                ? &client
                : qobject_cast<QWidget*>(controls.value(QString::fromStdString(design.parent)));
        assert(parent);
        QWidget* widget = makeControl(design, parent);
        controls.insert(widget->objectName(), widget);
        if (design.style.flags & look::saveCursor) {
            if (!pen) {
                pen = saveCursor();
            }
            widget->setCursor(*pen);
        }
        if (design.kind == ControlKind::Shape) {
            widget->lower(); // a filled rectangle lies beneath the controls of its frame
        }
    }
    // Needs every widget in the map, hence after the loop.
    orderTabStops(controls);
    return controls;
}

void buildMenus(QMenuBar& menuBar, ControlsByName& controls) {
    QMenu* current = nullptr;
    for (const MenuSpec& design : mainWindowMenus()) {
        const QString name = QString::fromUtf8(design.name);
        const QString text = QString::fromUtf8(design.text);
        // A row without a menu opens a new one, and the rows after it go into that menu until the
        // next such row. Items are placed by their position in the table alone, so the first row
        // has to open a menu.
        if (!design.menu) {
            current = menuBar.addMenu(text);
            current->setObjectName(name);
            // The menu and the action that stands for it in the bar are two objects; the suffix
            // keeps their names apart. Only the menu goes into the map.
            current->menuAction()->setObjectName(name + QStringLiteral(".menu"));
            controls.insert(name, current);
            continue;
        }
        // A row without text becomes a separator, which is also an action and is filed under its
        // name like the others.
        QAction* action = design.text ? current->addAction(text) : current->addSeparator();
        action->setObjectName(name);
        action->setEnabled(design.enabled);
        if (design.shortcut) {
            // PortableText reads key names such as "Ctrl" the same way whatever language the
            // interface is in.
            action->setShortcut(
                QKeySequence(QString::fromLatin1(design.shortcut), QKeySequence::PortableText));
        }
        controls.insert(name, action);
    }
}

MainWindowControls findControls(const ControlsByName& controls) {
    const auto box = [&](const char* name) { return find<QLineEdit>(controls, name); };
    const auto button = [&](const char* name) { return find<QAbstractButton>(controls, name); };
    const auto option = [&](const char* name) { return find<QRadioButton>(controls, name); };
    const auto action = [&](const char* name) { return find<QAction>(controls, name); };

    MainWindowControls c;
    // Filled by position: all twelve are QLineEdit pointers, so the compiler would not notice two
    // of them swapped.
    c.fields = {box("Text2(0)"), box("Text3(0)"), box("Text4(0)"), box("Text6(0)"),
                box("Text1(0)"), box("nen1"),     box("nen2"),     box("nen31"),
                box("nen32"),    box("nen4"),     box("nen5"),     box("nen6")};
    c.index = find<QLabel>(controls, "Label8(0)");
    c.pointCount = find<QLabel>(controls, "Label1(0)");
    c.documentPath = find<QLabel>(controls, "Label9");
    c.scrollBar = find<QScrollBar>(controls, "VScroll1");
    c.saveY = button("Command9");
    c.saveZ = button("Command8");
    c.saveNp = button("Command7");
    c.saveNen = button("Command10");
    for (int r = 0; r < linkGridRows; ++r) {
        // Builds the name of a control in row r: "Command5" with r = 3 gives "Command5(3)".
        const auto name = [r](const char* base) {
            return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(r);
        };
        LinkGridRow& row = c.grid[static_cast<std::size_t>(r)];
        row.target = find<GraphicButton>(controls, name("Command5"));
        row.edit = find<GraphicButton>(controls, name("Command11"));
        // Only a text box marked noBorder is built as a FlatTextBox, so the Text8 rows of the
        // layout must keep that flag or the lookup ends the program.
        row.distance = find<FlatTextBox>(controls, name("Text8"));
        row.save = find<GraphicButton>(controls, name("Command12"));
    }

    c.goToIndex = box("Text5");
    c.goTo = button("Command1");
    c.npNumber = box("Text7");
    c.findNp = button("Command3");
    c.types = find<QComboBox>(controls, "Combo1");
    c.findType = button("Command4");

    c.x = box("Text10");
    c.y = box("Text11");
    c.z = box("Text12");
    c.range = box("Text14");
    c.findNearby = button("Command6");
    c.add = button("Command2");
    c.bars = option("Option4");
    c.pedestrian = option("Option5");
    c.techno = option("Option6");
    c.npPoint = option("Option7");
    c.routeStart = option("Option1");
    c.routeMiddle = option("Option2");
    c.routeEnd = option("Option3");
    // Asks only for a QWidget, so the row may change its kind in the layout without breaking this
    // lookup.
    c.routeCover = find<QWidget>(controls, "Frame7");
    c.locations = find<QListView>(controls, "List1");

    c.english = option("Option8");
    c.russian = option("Option9");
    c.french = option("Option10");

    // From here on the names are those of menu items, which buildMenus puts into the map.
    c.open = action("open1");
    c.openLocations = action("otkl");
    c.map = action("mapItem");
    c.undo = action("undo");
    c.redo = action("redo");
    c.deletePoint = action("deletePoint");
    c.addLink = action("addLink");
    c.deleteLinks = action("deleteLinks");
    c.movePoint = action("movePoint");
    c.endRoute = action("endRoute");
    c.about = action("opr");
    return c;
}

} // namespace trovela
