#include "ui/calculators_page.h"

#include "ui/calculator_cards.h"
#include "ui/favourite_button.h"
#include "ui/keyboard.h"
#include "ui/score_card_form.h"
#include "utils/card_engine.h"
#include "utils/diagnostics.h"
#include "utils/personal_items.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace caliora::ui {

namespace {

// A card used: among the recent items.
void record_calculated(const QString &title)
{
    if (const std::optional<QString> error = personal_items().record_opened({ItemKind::Calculator, title}))
        print_error(u"The recent items could not be saved: %1"_s.arg(*error));
}

constexpr int countdown_seconds = 30;
constexpr int grid_spacing = 15;

// The name of a fixed card's widgets, from its title: "eGFR (MDRD Equation)" gives
// "egfr_mdrd_equation", as the score cards' keys read.
QString name_of(const QString &title)
{
    QString name;
    for (const QChar c : title.toLower()) {
        if (c.isLetterOrNumber())
            name += c;
        else if (!name.isEmpty() && !name.endsWith(u'_'))
            name += u'_';
    }
    while (name.endsWith(u'_'))
        name.chop(1);
    return name;
}

// Builds one input widget of a card and stores it in its page member.
struct InputBuilder
{
    CalculatorsPage *page;
    QWidget *card;

    QWidget *operator()(const calculator_cards::DecimalInput &input) const
    {
        auto *box = new QDoubleSpinBox(card);
        box->setRange(input.minimum, input.maximum);
        box->setValue(input.initial);
        page->*input.member = box;
        return box;
    }
    QWidget *operator()(const calculator_cards::WholeInput &input) const
    {
        auto *box = new QSpinBox(card);
        box->setRange(input.minimum, input.maximum);
        box->setValue(input.initial);
        page->*input.member = box;
        return box;
    }
    QWidget *operator()(const calculator_cards::ChoiceInput &input) const
    {
        auto *box = new QComboBox(card);
        for (int i = 0; i < input.items.size(); ++i)
            box->addItem(input.items.at(i), input.values.value(i));
        page->*input.member = box;
        return box;
    }
    QWidget *operator()(const calculator_cards::CheckInput &input) const
    {
        auto *box = new QCheckBox(input.text, card);
        page->*input.member = box;
        return box;
    }
};

} // namespace

CalculatorsPage::CalculatorsPage(db::Session &session, QWidget *parent)
    : QWidget(parent)
    , session(session)
{
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Clinical Calculators"_s);
    title->setStyleSheet(u"font-size: 20px; font-weight: bold; color: #00a8ff;"_s);
    header->addWidget(title);
    header->addStretch();
    search_input = new QLineEdit;
    search_input->setPlaceholderText(u"Search calculators..."_s);
    search_input->setFixedWidth(250);
    search_input->setStyleSheet(
        u"padding: 5px; border-radius: 4px; background: #3d3d3d; color: white; border: 1px solid #555;"_s);
    setup_search_field(search_input, u"Search calculators"_s);
    connect(search_input, &QLineEdit::textChanged, this, &CalculatorsPage::filter_calculators);
    header->addWidget(search_input);
    layout->addLayout(header);

    tabs = new QTabWidget(this);
    // With the score tabs the labels outgrow the page: they scroll rather than shrink into
    // cut-off words.
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(true);
    layout->addWidget(tabs);

    init_med_calc();
    init_pharm_calc();
    init_lab_calc();
    init_health_indicators();
    init_score_tabs();
}

void CalculatorsPage::init_med_calc()
{
    build_tab(tabs->count());
}

void CalculatorsPage::init_pharm_calc()
{
    build_tab(tabs->count());
}

void CalculatorsPage::init_lab_calc()
{
    build_tab(tabs->count());
}

void CalculatorsPage::init_health_indicators()
{
    build_tab(tabs->count());
}

void CalculatorsPage::init_score_tabs()
{
    // One card a row: score cards hold long labels and drop-downs of whole sentences, which
    // two to a row would squeeze below what their text needs at the default size.
    constexpr int columns = 1;
    for (const cards::ScoreTab &tab : cards::score_tabs()) {
        // As the first four tabs: the tab goes in first, still empty, and everything after
        // is made in place.
        auto *content = new QWidget;
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setAccessibleName(tab.label); // it takes the focus to scroll by keys
        scroll->setWidget(content);
        const int tab_index = tabs->addTab(scroll, tab.label);
        auto *column = new QVBoxLayout(content);
        auto *grid = new QGridLayout;
        grid->setSpacing(grid_spacing);
        column->addLayout(grid);
        for (std::size_t i = 0; i < tab.cards.size(); ++i) {
            const cards::Card &card = tab.cards[i];
            auto [frame, card_layout] = create_card(card.title, tab_index, content, card.key);
            m_waiting_cards[tab_index].append({&card, frame, card_layout});
            grid->addWidget(frame, int(i) / columns, int(i) % columns, Qt::AlignTop);
        }
        column->addStretch();
    }
    // Connected once every tab is in, so that only a tab being shown calls it.
    connect(tabs, &QTabWidget::currentChanged, this, &CalculatorsPage::build_score_fields);
}

void CalculatorsPage::build_all_score_fields()
{
    while (!m_waiting_cards.empty())
        build_score_fields(m_waiting_cards.begin()->first);
}

void CalculatorsPage::build_score_fields(int tab_index)
{
    const auto waiting = m_waiting_cards.find(tab_index);
    if (waiting == m_waiting_cards.end())
        return;
    const QList<WaitingCard> cards = std::move(waiting->second);
    m_waiting_cards.erase(waiting);
    for (const WaitingCard &waiting_card : cards) {
        QFrame *frame = waiting_card.frame;
        const QList<QWidget *> before = frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        auto *form = new ScoreCardForm(*waiting_card.card, frame, waiting_card.layout);
        connect(form, &ScoreCardForm::note_requested, this, &CalculatorsPage::note_requested);
        connect(form, &ScoreCardForm::calculated, this, [title = waiting_card.card->title] {
            record_calculated(title);
        });
        // The fields go where they would have been had they been made with the card: after
        // its star in the keyboard's order, and shown now if the card is (a widget added to
        // a shown parent would otherwise show only once the event loop runs, after a caller
        // such as show_card has looked for the first field).
        QWidget *previous = nullptr;
        for (QWidget *widget : before) {
            if (widget->focusPolicy() != Qt::NoFocus)
                previous = widget;
        }
        for (QWidget *widget : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (before.contains(widget))
                continue;
            if (frame->isVisible() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
            if (previous && widget->focusPolicy() != Qt::NoFocus) {
                QWidget::setTabOrder(previous, widget);
                previous = widget;
            }
        }
    }
    // A shown tab is laid out now rather than at the next turn of the event loop, as a tab
    // shown with its fields already made is, so that a caller scrolling to a card (show_card)
    // finds it where it will be drawn.
    if (tabs->widget(tab_index)->isVisible())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Lays out one tab from the tables: each section (or the tab's one plain grid) with its
// cards in table order, which is also the order in which the cards are recorded.
void CalculatorsPage::build_tab(int tab_index)
{
    const calculator_cards::TabSpec &tab = calculator_cards::tabs().at(std::size_t(tab_index));

    // The tab goes in first, still empty; everything after is made in place (create_card).
    auto *content = new QWidget;
    if (tab.scrolled) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setAccessibleName(tab.label); // it takes the focus to scroll by keys
        scroll->setWidget(content);
        tabs->addTab(scroll, tab.label);
    } else {
        tabs->addTab(content, tab.label);
    }
    auto *column = new QVBoxLayout(content);

    const auto fill_grid = [&](int section, QGridLayout *grid) {
        for (const calculator_cards::CardSpec &input : calculator_cards::cards()) {
            if (input.tab != tab_index || input.section != section)
                continue;
            auto [card, card_layout] = create_card(input.title, tab_index, grid->parentWidget(), name_of(input.title));
            // The source and limit of the formula live on the card itself, so the fixed layout
            // keeps its size; as rich text the tooltip wraps instead of running off screen.
            card->setToolTip(u"<p>%1</p>"_s.arg(input.note.toHtmlEscaped()));
            card->setAccessibleDescription(input.note);
            if (input.countdown)
                add_countdown(card_layout);

            auto *form = new QFormLayout;
            card_layout->addLayout(form);
            // Each row's label becomes its field's buddy, which names the field for
            // assistive technology.
            for (const calculator_cards::InputRow &row : input.inputs) {
                // The label first, so it comes before its field among the card's children,
                // as assistive technology reads them.
                auto *label = new QLabel(row.label, card);
                QWidget *field = std::visit(InputBuilder{this, card}, row.input);
                label->setBuddy(field);
                form->addRow(label, field);
            }

            auto *button = new QPushButton(input.button, card);
            if (input.primary)
                button->setObjectName(u"primary"_s);
            connect(button, &QPushButton::clicked, this, input.handler);
            card_layout->addWidget(button);
            // Every press counts as a use of the card: these handlers always show a result.
            connect(button, &QPushButton::clicked, this, [title = input.title] { record_calculated(title); });

            auto *result = new QLabel(u"-"_s, card);
            result->setStyleSheet(u"font-weight: bold; color: white;"_s);
            // A result can be selected and copied, with the mouse or from the keyboard.
            result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            result->setFocusPolicy(Qt::StrongFocus); // the flags alone let only a click focus it
            this->*input.result = result;
            card_layout->addWidget(result);

            // Return in any input of the card calculates, as the button does.
            press_on_return(card, button);

            grid->addWidget(card, input.row, input.column);
        }
    };

    if (tab.sections.isEmpty()) {
        auto *grid = new QGridLayout;
        grid->setSpacing(grid_spacing);
        column->addLayout(grid);
        fill_grid(-1, grid);
    } else {
        for (int section = 0; section < tab.sections.size(); ++section) {
            auto [box, grid] = create_section(tab.sections.at(section), content);
            column->addWidget(box);
            fill_grid(section, grid);
        }
    }
    column->addStretch();
}

std::pair<QGroupBox *, QGridLayout *> CalculatorsPage::create_section(const QString &title, QWidget *parent)
{
    // A group box reads a lone "&" as a mnemonic marker: it would hide the character and
    // grab Alt+Space. Doubled, it shows as itself.
    auto *box = new QGroupBox(QString(title).replace(u'&', u"&&"_s), parent);
    auto *grid = new QGridLayout(box);
    grid->setSpacing(grid_spacing);
    return {box, grid};
}

std::pair<QFrame *, QVBoxLayout *> CalculatorsPage::create_card(const QString &title, int tab_index,
                                                                QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    card->setObjectName(u"calc_card"_s);
    // Inputs of several cards share labels ("Weight (kg):"); the card's title tells them apart.
    card->setAccessibleName(title);
    card->setStyleSheet(
        u"#calc_card { background-color: #2d2d2d; border-radius: 8px; border: 1px solid #3d3d3d; padding: 10px; }"_s);
    auto *layout = new QVBoxLayout(card);

    auto *title_row = new QHBoxLayout;
    auto *label = new QLabel(title, card);
    label->setStyleSheet(u"font-weight: bold; font-size: 16px; color: #0a84ff; margin-bottom: 10px;"_s);
    title_row->addWidget(label, 1);
    auto *star = new FavouriteButton({ItemKind::Calculator, title}, card);
    star->setObjectName(name + u"_favourite"_s);
    title_row->addWidget(star, 0, Qt::AlignTop);
    layout->addLayout(title_row);

    all_cards.append({card, title.toLower(), tab_index});
    return {card, layout};
}

bool CalculatorsPage::show_card(const QString &title)
{
    const QString key = title.toLower();
    const auto card = std::find_if(all_cards.cbegin(), all_cards.cend(),
                                   [&](const CardEntry &entry) { return entry.title == key; });
    if (card == all_cards.cend())
        return false;
    // A search that hides the card would keep it out of sight.
    if (card->widget->isHidden())
        search_input->clear();
    tabs->setCurrentIndex(card->tab);
    if (auto *scroll = qobject_cast<QScrollArea *>(tabs->widget(card->tab)))
        scroll->ensureWidgetVisible(card->widget);
    // The first field that takes the keyboard, in the order the card's children were made.
    for (QWidget *child : card->widget->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && !qobject_cast<QPushButton *>(child) &&
            !qobject_cast<QToolButton *>(child) && !qobject_cast<QLabel *>(child) && child->isVisibleTo(card->widget)) {
            child->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;
}

void CalculatorsPage::add_countdown(QVBoxLayout *layout)
{
    timer_label = new QLabel(QString::number(countdown_seconds), layout->parentWidget());
    timer_label->setStyleSheet(u"font-size: 32px; font-weight: bold; color: #ff4d4d;"_s);
    timer_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(timer_label);

    btn_start_timer = new QPushButton(u"Start 30s Timer"_s, layout->parentWidget());
    connect(btn_start_timer, &QPushButton::clicked, this, &CalculatorsPage::start_rr_timer);
    layout->addWidget(btn_start_timer);
}

// Titles only: section titles, tab labels, inputs and results are not searched. Only
// card frames are hidden, so sections and tabs stay even when all their cards go.
void CalculatorsPage::filter_calculators(const QString &text)
{
    const QString query = text.toLower().trimmed();
    bool tab_chosen = query.isEmpty(); // an empty query leaves the current tab alone
    for (const CardEntry &card : std::as_const(all_cards)) {
        const bool match = card.title.contains(query);
        card.widget->setVisible(match);
        if (match && !tab_chosen) {
            tabs->setCurrentIndex(card.tab);
            tab_chosen = true;
        }
    }
}

void CalculatorsPage::start_rr_timer()
{
    time_left = countdown_seconds;
    timer_label->setText(QString::number(time_left));
    // Each run gets a fresh timer; the one of the previous run has stopped already.
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &CalculatorsPage::update_rr_timer);
    timer->start();
    btn_start_timer->setEnabled(false);
}

void CalculatorsPage::update_rr_timer()
{
    --time_left;
    timer_label->setText(QString::number(time_left));
    if (time_left <= 0) {
        if (timer)
            timer->stop();
        timer_label->setText(u"Done"_s);
        btn_start_timer->setEnabled(true);
    }
}

} // namespace caliora::ui
