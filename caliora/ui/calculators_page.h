#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <map>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace caliora::cards {
struct Card;
}

namespace caliora::db {
class Session;
}

namespace caliora::ui {

// Eighteen clinical calculator cards on four tabs, a search field that filters them by
// title across all tabs, and the 30-second countdown of the respiratory-rate card.
// The cards are described as data in calculator_cards.cpp and built by one builder;
// the members below are the widgets that builder fills in and the handlers read.
class CalculatorsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CalculatorsPage(db::Session &session, QWidget *parent = nullptr);

    struct CardEntry
    {
        QFrame *widget = nullptr;
        QString title; // lower-cased: the search key
        int tab = 0;
    };

    // Kept for the page contract; the calculators use no stored data.
    db::Session &session;

    QLineEdit *search_input = nullptr;
    QTabWidget *tabs = nullptr;
    QList<CardEntry> all_cards;

    // Respiratory-rate countdown. `timer` is made on the first start.
    QLabel *timer_label = nullptr;
    QPushButton *btn_start_timer = nullptr;
    QTimer *timer = nullptr;
    int time_left = 30;

    // Card 1: body mass index
    QDoubleSpinBox *weight_input = nullptr;
    QDoubleSpinBox *height_input = nullptr;
    QLabel *bmi_res = nullptr;
    // Card 2: eGFR
    QDoubleSpinBox *scr_input = nullptr;
    QSpinBox *age_input = nullptr;
    QComboBox *gfr_gender = nullptr;
    QCheckBox *is_black = nullptr;
    QLabel *gfr_res = nullptr;
    // Card 3: respiratory rate
    QSpinBox *breaths_input = nullptr;
    QLabel *rr_res = nullptr;
    // Card 4: body adiposity index
    QDoubleSpinBox *bai_hip = nullptr;
    QDoubleSpinBox *bai_height = nullptr;
    QLabel *bai_res = nullptr;
    // Card 5: body shape index
    QDoubleSpinBox *bsi_wc = nullptr;
    QDoubleSpinBox *bsi_weight = nullptr;
    QDoubleSpinBox *bsi_height = nullptr;
    QLabel *bsi_res = nullptr;
    // Card 6: total body water
    QSpinBox *tbw_age = nullptr;
    QDoubleSpinBox *tbw_weight = nullptr;
    QDoubleSpinBox *tbw_height = nullptr;
    QComboBox *tbw_gender = nullptr;
    QLabel *tbw_res = nullptr;
    // Card 7: corpulence index
    QDoubleSpinBox *corp_weight = nullptr;
    QDoubleSpinBox *corp_height = nullptr;
    QLabel *corp_res = nullptr;
    // Card 8: waist-to-hip ratio
    QDoubleSpinBox *wh_waist = nullptr;
    QDoubleSpinBox *wh_hip = nullptr;
    QLabel *wh_res = nullptr;
    // Card 9: Pignet index
    QDoubleSpinBox *pignet_height = nullptr;
    QDoubleSpinBox *pignet_weight = nullptr;
    QDoubleSpinBox *pignet_chest = nullptr;
    QLabel *pignet_res = nullptr;
    // Card 10: heel-ball index
    QDoubleSpinBox *hbi_heel = nullptr;
    QDoubleSpinBox *hbi_ball = nullptr;
    QLabel *hbi_res = nullptr;
    // Card 11: pediatric dosage
    QDoubleSpinBox *ped_weight = nullptr;
    QDoubleSpinBox *ped_dose = nullptr;
    QSpinBox *ped_freq = nullptr;
    QLabel *ped_res = nullptr;
    // Card 12: IV drip rate
    QDoubleSpinBox *iv_vol = nullptr;
    QDoubleSpinBox *iv_time = nullptr;
    QComboBox *iv_factor = nullptr;
    QLabel *iv_res = nullptr;
    // Card 13: glucose converter
    QDoubleSpinBox *glu_val = nullptr;
    QComboBox *glu_unit = nullptr;
    QLabel *glu_res = nullptr;
    // Card 14: temperature converter
    QDoubleSpinBox *temp_val = nullptr;
    QComboBox *temp_unit = nullptr;
    QLabel *temp_res = nullptr;
    // Card 15: mortality rates
    QSpinBox *mort_deaths = nullptr;
    QSpinBox *mort_population = nullptr;
    QComboBox *mort_type = nullptr;
    QLabel *mort_res = nullptr;
    // Card 16: maternal mortality ratio
    QSpinBox *mmr_deaths = nullptr;
    QSpinBox *mmr_births = nullptr;
    QLabel *mmr_res = nullptr;
    // Card 17: birth and fertility rates
    QSpinBox *birth_count = nullptr;
    QSpinBox *birth_pop = nullptr;
    QComboBox *birth_type = nullptr;
    QLabel *birth_res = nullptr;
    // Card 18: population growth rate
    QDoubleSpinBox *growth_births = nullptr;
    QDoubleSpinBox *growth_deaths = nullptr;
    QLabel *growth_res = nullptr;

    // Tab builders, run once each in tab order by the constructor.
    void init_med_calc();
    void init_pharm_calc();
    void init_lab_calc();
    void init_health_indicators();
    // The score tabs after the first four, each card built from its declaration: its frame,
    // title and star at once, its fields when its tab is first shown (or by
    // build_all_score_fields).
    void init_score_tabs();
    // Makes the fields of every score card not made yet, for a caller that reaches into
    // every card.
    void build_all_score_fields();

    // Each makes its widget inside `parent`, which is already in place, so that the style
    // sheet styles the new widgets once rather than again at every parent they pass through.
    std::pair<QGroupBox *, QGridLayout *> create_section(const QString &title, QWidget *parent);
    // The card's star beside its title is named "<name>_favourite".
    std::pair<QFrame *, QVBoxLayout *> create_card(const QString &title, int tab_index, QWidget *parent,
                                                   const QString &name);

    // Shows the card with that title (as shown): selects its tab, scrolls it into view and
    // focuses its first input. False when no card has that title.
    bool show_card(const QString &title);

    void filter_calculators(const QString &text);

signals:
    // A score card's result, to go into a new note for the user to edit and save.
    void note_requested(const QString &title, const QString &content);

public:
    void start_rr_timer();
    void update_rr_timer();

    // Card handlers: read the card's inputs and write its result label.
    void calc_bmi();
    void calc_gfr();
    void calc_rr();
    void calc_bai();
    void calc_bsi();
    void calc_tbw();
    void calc_corpulence();
    void calc_waist_hip();
    void calc_pignet();
    void calc_heel_ball();
    void calc_pediatric();
    void calc_iv_rate();
    void calc_glucose();
    void calc_temp();
    void calc_mortality();
    void calc_mmr();
    void calc_birth_rates();
    void calc_growth();

private:
    void build_tab(int tab_index);
    void add_countdown(QVBoxLayout *layout);

    // A score card whose fields are not made yet.
    struct WaitingCard
    {
        const cards::Card *card = nullptr;
        QFrame *frame = nullptr;
        QVBoxLayout *layout = nullptr;
    };
    // By tab index. The score cards' fields are most of the page's widgets and, once styled,
    // of its memory, and a session opens few of their tabs.
    std::map<int, QList<WaitingCard>> m_waiting_cards;
    void build_score_fields(int tab_index);
};

} // namespace caliora::ui
