// caliora-generate-large-db: fills a database with synthetic reference data and notes at
// the scale of a full installation, for the benchmarks. Runs apart from the application.
//
//   caliora-generate-large-db --output FILE
//       Writes a new SQLite file (built under a temporary name, moved into place at the end;
//       an existing file is left alone and the run fails).
//   caliora-generate-large-db --settings
//       Fills the database that the settings store selects (PostgreSQL or SQLite), creating
//       missing tables; refuses a database whose tables already hold rows. PostgreSQL's
//       statistics are brought up to date at the end.
//
// The content is the same on every run (fixed seed, own generator, no platform random
// distributions), shaped like the real data: dotted ICD-10 codes with a category, billable
// leaves and levels, list literals in the Health Tools columns, German words with umlauts
// and ß, missing values where the columns allow them, and notes spread over three years.

#include "database/reference_data.h"
#include "utils/date_time.h"
#include "utils/diagnostics.h"
#include "utils/icd10_order_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

using namespace caliora;

namespace {

// ---------------------------------------------------------------------------------------
// Sizes of the large database

constexpr int kIcd10Codes = 74000;
// Unlike the ICD-10 count above, which writeIcd10 only asserts against, this and the counts below
// are loop bounds: changing one changes the number of rows written.
constexpr int kDrugs = 20000;
constexpr int kDiseases = 10000;
constexpr int kAntidotes = 2000;
constexpr int kNormalRanges = 5000;
constexpr int kAbbreviations = 20000;
constexpr int kGermanEntries = 10000;
constexpr int kNotes = 10000;

// One Random seeded with this value serves the tables in turn, so the content depends on the order
// of the draws. An extra draw in one table shifts the rows that follow it and the tables written
// later.
constexpr quint64 kSeed = 0x0C41104AULL;

// splitmix64: small, fast, and the same sequence on every platform.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}

    // The state only moves by a fixed odd step, so it runs through 2^64 values before repeating;
    // the mixing works on the copy z and never feeds back. The arithmetic is unsigned and wraps by
    // definition, which gives the same numbers on any compiler.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    int below(int n) { return int(next() % quint64(n)); }
    // Both ends are included: between(2, 3) is 2 + below(2), so 2 or 3. high must not be less than
    // low; high = low - 1 would make below() divide by zero.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool percent(int chance) { return below(100) < chance; }
    template<class T, std::size_t N> const T &pick(const std::array<T, N> &items)
    {
        // N comes from the array's type, so the index stays in range when entries are added. One
        // pick costs exactly one draw: a longer vocabulary changes which entries come out, but not
        // the position in the random sequence.
        return items[std::size_t(below(int(N)))];
    }

private:
    // The whole state of the generator. Copying a Random would replay the same numbers, which is
    // why the writers take it by reference.
    quint64 m_state;
};


// The vocabularies are UTF-8 literals, so a Latin-1 conversion here would garble the umlauts, ß
// and signs such as °.
template<std::size_t N> QString word(Random &random, const std::array<const char *, N> &items)
{
    return QString::fromUtf8(random.pick(items));
}

// Up to `count` different entries of `items`, in the order drawn.
template<std::size_t N>
QStringList distinct(Random &random, const std::array<const char *, N> &items, int count)
{
    QStringList chosen;
    // Repeated draws are thrown away, so the attempts are capped; without the cap a count larger
    // than the vocabulary would loop for ever. For a count of 3 there are at most 12 draws, and
    // the result may hold fewer than 3 entries. The first draw is always kept, so a count of 1 or
    // more never gives an empty list.
    for (int attempt = 0; chosen.size() < count && attempt < count * 4; ++attempt) {
        const QString item = word(random, items);
        if (!chosen.contains(item))
            chosen << item;
    }
    return chosen;
}

// A stored list literal, the form the curated files use: ['a', 'b'].
QString listLiteral(const QStringList &items)
{
    QStringList quoted;
    for (const QString &item : items)
        quoted << QLatin1Char('\'') + item + QLatin1Char('\'');
    // The separator stands only between items: one item gives ['a'], and an empty list gives [].
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Takes the text by value, so the caller's string is unchanged. Only the first character is
// touched: "upper arm" becomes "Upper arm", and capitals further in survive.
QString capitalized(QString text)
{
    // An empty string has no character 0 to write to.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// ---------------------------------------------------------------------------------------
// Vocabulary

constexpr std::array conditions{
    "infection", "inflammation", "neoplasm", "injury", "fracture", "sprain", "dislocation",
    "ulcer", "hemorrhage", "obstruction", "stenosis", "insufficiency", "deformity", "cyst",
    "abscess", "necrosis", "atrophy", "hypertrophy", "dysplasia", "embolism", "thrombosis",
    "aneurysm", "fistula", "hernia", "contusion", "laceration", "burn", "calculus",
    "degeneration", "disorder", "malformation", "polyp", "stricture", "prolapse", "rupture",
    "edema", "fibrosis", "sclerosis", "paralysis", "neuropathy", "myopathy", "arthropathy",
    "dermatitis", "carcinoma", "sarcoma", "lymphoma", "anemia", "deficiency", "toxicity",
    "poisoning", "complication", "displacement", "erosion", "perforation", "spasm",
    "hyperplasia", "adhesion", "effusion", "ischemia", "infarction"};
// Lower case, because the sites mostly follow "of" or "the"; where one opens a generic name,
// writeDiseases passes it through capitalized().
constexpr std::array sites{
    "head", "neck", "thorax", "abdomen", "pelvis", "shoulder", "upper arm", "elbow",
    "forearm", "wrist", "hand", "finger", "hip", "thigh", "knee", "lower leg", "ankle", "foot",
    "toe", "spine", "lumbar region", "cervical region", "thoracic region", "skull", "brain",
    "spinal cord", "eye", "ear", "nose", "mouth", "tongue", "pharynx", "larynx", "trachea",
    "bronchus", "lung", "pleura", "heart", "aorta", "coronary artery", "vein", "esophagus",
    "stomach", "duodenum", "small intestine", "colon", "rectum", "anus", "liver",
    "gallbladder", "pancreas", "spleen", "kidney", "ureter", "bladder", "urethra", "prostate",
    "uterus", "ovary", "breast", "thyroid", "adrenal gland", "skin", "bone marrow",
    "lymph node"};
// Written with a capital because they open the ICD-10 descriptions and disease names; the running
// text of a disease description lowers them again.
constexpr std::array qualifiers{
    "Acute", "Chronic", "Recurrent", "Primary", "Secondary", "Congenital", "Traumatic",
    "Postprocedural", "Benign", "Malignant", "Bacterial", "Viral", "Fungal", "Idiopathic",
    "Drug-induced", "Alcohol-induced", "Obstructive", "Nontraumatic", "Hereditary",
    "Degenerative"};
// Drawn separately for each of the ten four-character codes of a category. With four values to
// choose from, sibling codes share descriptions; only the code tells them apart.
constexpr std::array lateralities{"right", "left", "bilateral", "unspecified"};
// Closes the description of a five-character code, after the laterality of its parent.
constexpr std::array extensions{
    "initial encounter", "subsequent encounter", "sequela", "with complications",
    "without complications", "with hemorrhage", "without hemorrhage", "with perforation",
    "with obstruction", "in remission", "not in remission", "with delayed healing",
    "with routine healing", "with nonunion", "with malunion", "unspecified",
    "in pregnancy", "in childbirth", "with coma", "without coma"};
// Drawn through distinct(), which redraws on a repeat. Changing the length of this list can
// therefore change the number of draws, and with it the content of the rows that follow. The same
// holds for the treatments, causes and antidote names.
constexpr std::array symptoms{
    "Fever", "Fatigue", "Headache", "Nausea", "Vomiting", "Diarrhea", "Constipation",
    "Abdominal pain", "Chest pain", "Shortness of breath", "Cough", "Wheezing",
    "Palpitations", "Dizziness", "Fainting", "Weight loss", "Weight gain", "Night sweats",
    "Chills", "Rash", "Itching", "Swelling", "Joint pain", "Muscle pain", "Back pain",
    "Stiffness", "Numbness", "Tingling", "Weakness", "Confusion", "Memory loss", "Seizures",
    "Blurred vision", "Double vision", "Hearing loss", "Tinnitus", "Sore throat",
    "Hoarseness", "Difficulty swallowing", "Loss of appetite", "Increased thirst",
    "Frequent urination", "Painful urination", "Blood in urine", "Jaundice", "Pale skin",
    "Easy bruising", "Bleeding gums", "Hair loss", "Dry skin", "Anxiety", "Depressed mood",
    "Insomnia", "Excessive sleepiness", "Tremor", "Unsteady gait", "Cold intolerance",
    "Heat intolerance", "Swollen lymph nodes", "Cyanosis"};
constexpr std::array treatments{
    "Rest", "Hydration", "Analgesics", "Antibiotics", "Antivirals", "Antifungals",
    "Corticosteroids", "Physiotherapy", "Surgery", "Radiotherapy", "Chemotherapy",
    "Immunotherapy", "Diet modification", "Exercise", "Weight reduction", "Smoking cessation",
    "Oxygen therapy", "Blood transfusion", "Iron supplementation", "Insulin",
    "Anticoagulation", "Compression therapy", "Splinting", "Casting", "Wound care",
    "Counseling", "Cognitive behavioral therapy", "Dialysis", "Transplantation",
    "Monitoring", "Vaccination", "Antihistamines", "Bronchodilators", "Diuretics"};
constexpr std::array causes{
    "Bacterial infection", "Viral infection", "Genetic predisposition", "Autoimmune reaction",
    "Trauma", "Smoking", "Alcohol use", "Obesity", "Sedentary lifestyle", "Aging",
    "Medication side effect", "Environmental exposure", "Occupational exposure",
    "Poor hygiene", "Malnutrition", "Hormonal imbalance", "Vascular disease", "Unknown"};

// Ties the ending of a generic name to its class and indications, so that a generated drug is
// consistent in itself: writeDrugs draws one entry and takes these three things from it.
struct DrugClassInfo
{
    const char *suffix;
    const char *classification;
    // writeDrugs indexes this with below(5), so the size here and the bound there must change
    // together.
    std::array<const char *, 5> indications;
};
// The size is spelled out, so it has to follow the rows: one row too many does not compile, while
// one too few leaves an entry of null pointers that pick() could draw. The outer braces belong to
// std::array, the inner ones to the plain array inside it.
constexpr std::array<DrugClassInfo, 24> drugClasses{{
    {"pril", "ACE inhibitor", {"Hypertension", "Heart failure", "Diabetic nephropathy", "Post myocardial infarction", "Chronic kidney disease"}},
    {"sartan", "Angiotensin II receptor blocker", {"Hypertension", "Heart failure", "Diabetic nephropathy", "Stroke prevention", "Left ventricular hypertrophy"}},
    {"olol", "Beta blocker", {"Hypertension", "Angina pectoris", "Atrial fibrillation", "Migraine prophylaxis", "Essential tremor"}},
    {"dipine", "Calcium channel blocker", {"Hypertension", "Angina pectoris", "Raynaud phenomenon", "Vasospasm", "Coronary artery disease"}},
    {"statin", "HMG-CoA reductase inhibitor (statin)", {"Primary hyperlipidemia", "Mixed dyslipidemia", "Cardiovascular risk reduction", "Familial hypercholesterolemia", "Hypertriglyceridemia"}},
    {"prazole", "Proton pump inhibitor", {"Gastroesophageal reflux disease", "Peptic ulcer", "Helicobacter pylori eradication", "Zollinger-Ellison syndrome", "Erosive esophagitis"}},
    {"tidine", "H2 receptor antagonist", {"Peptic ulcer", "Dyspepsia", "Gastroesophageal reflux disease", "Stress ulcer prophylaxis", "Urticaria"}},
    {"cillin", "Penicillin antibiotic", {"Pneumonia", "Otitis media", "Streptococcal pharyngitis", "Skin infection", "Urinary tract infection"}},
    {"mycin", "Macrolide antibiotic", {"Pneumonia", "Bronchitis", "Pertussis", "Chlamydia infection", "Sinusitis"}},
    {"floxacin", "Fluoroquinolone antibiotic", {"Urinary tract infection", "Pneumonia", "Prostatitis", "Traveler's diarrhea", "Anthrax exposure"}},
    {"azole", "Azole antifungal", {"Candidiasis", "Aspergillosis", "Cryptococcal meningitis", "Tinea infection", "Fungal prophylaxis"}},
    {"vir", "Antiviral", {"Herpes simplex", "Herpes zoster", "Influenza", "HIV infection", "Hepatitis B"}},
    {"gliptin", "DPP-4 inhibitor", {"Type 2 diabetes mellitus", "Glycemic control", "Insulin resistance", "Prediabetes", "Metabolic syndrome"}},
    {"gliflozin", "SGLT2 inhibitor", {"Type 2 diabetes mellitus", "Heart failure", "Chronic kidney disease", "Glycemic control", "Cardiovascular risk reduction"}},
    {"parin", "Anticoagulant", {"Deep vein thrombosis", "Pulmonary embolism", "Atrial fibrillation", "Thromboprophylaxis", "Acute coronary syndrome"}},
    {"xaban", "Factor Xa inhibitor", {"Atrial fibrillation", "Deep vein thrombosis", "Pulmonary embolism", "Stroke prevention", "Thromboprophylaxis"}},
    {"triptan", "Serotonin receptor agonist", {"Migraine", "Cluster headache", "Menstrual migraine", "Acute headache", "Migraine with aura"}},
    {"oxetine", "Selective serotonin reuptake inhibitor", {"Major depressive disorder", "Generalized anxiety disorder", "Panic disorder", "Obsessive-compulsive disorder", "Bulimia nervosa"}},
    {"azepam", "Benzodiazepine", {"Anxiety", "Insomnia", "Alcohol withdrawal", "Status epilepticus", "Muscle spasm"}},
    {"profen", "Nonsteroidal anti-inflammatory drug", {"Pain", "Osteoarthritis", "Rheumatoid arthritis", "Dysmenorrhea", "Fever"}},
    {"sone", "Corticosteroid", {"Asthma", "Rheumatoid arthritis", "Allergic reactions", "Inflammatory bowel disease", "Adrenal insufficiency"}},
    {"terol", "Beta-2 agonist", {"Asthma", "Chronic obstructive pulmonary disease", "Bronchospasm", "Exercise-induced bronchoconstriction", "Acute bronchitis"}},
    {"mab", "Monoclonal antibody", {"Rheumatoid arthritis", "Psoriasis", "Crohn disease", "Breast cancer", "Multiple sclerosis"}},
    {"tinib", "Tyrosine kinase inhibitor", {"Chronic myeloid leukemia", "Non-small cell lung cancer", "Renal cell carcinoma", "Gastrointestinal stromal tumor", "Thyroid cancer"}},
}};
// Brand names join two or three of these and generic stems one or two. Forty syllables give 1,600
// pairs and 64,000 triples, and nothing checks for repeats, so brand names may occur more than
// once.
constexpr std::array syllables{
    "al", "ben", "cor", "da", "el", "fen", "ga", "hy", "in", "jo", "ka", "lo", "mi", "no",
    "or", "pa", "que", "ri", "sa", "te", "ul", "va", "xe", "zo", "tri", "bra", "clo", "dex",
    "flu", "gly", "lev", "met", "nor", "pro", "ram", "sil", "tor", "ven", "zan", "cef"};
constexpr std::array forms{
    "tablets", "capsules", "oral solution", "injection", "extended-release tablets",
    "inhaler", "cream", "eye drops", "suspension", "patch"};

// Forty toxins serve 2,000 rows, so writeAntidotes adds an invented name in brackets to vary them.
constexpr std::array toxins{
    "Acetaminophen", "Opioids", "Benzodiazepines", "Methanol", "Ethylene glycol", "Digoxin",
    "Warfarin", "Heparin", "Organophosphates", "Carbamates", "Cyanide", "Carbon monoxide",
    "Iron", "Lead", "Mercury", "Arsenic", "Beta blockers", "Calcium channel blockers",
    "Tricyclic antidepressants", "Isoniazid", "Anticholinergics", "Sulfonylureas",
    "Insulin", "Methotrexate", "Local anesthetics", "Snake venom", "Scorpion venom",
    "Black widow spider venom", "Botulinum toxin", "Amanita mushrooms", "Nitrites",
    "Hydrofluoric acid", "Thallium", "Dabigatran", "Factor Xa inhibitors", "Lithium",
    "Salicylates", "Theophylline", "Valproic acid", "Chloroquine"};
// Drawn independently of the toxin: the pairs in the generated table are filler and carry no
// medical meaning.
constexpr std::array antidoteNames{
    "Acetylcysteine", "Naloxone", "Flumazenil", "Fomepizole", "Ethanol",
    "Digoxin immune fab", "Vitamin K (phytonadione)", "Protamine sulfate", "Atropine",
    "Pralidoxime", "Hydroxocobalamin", "Sodium thiosulfate", "Oxygen", "Deferoxamine",
    "Succimer", "Dimercaprol", "Glucagon", "Calcium gluconate", "Sodium bicarbonate",
    "Pyridoxine", "Physostigmine", "Octreotide", "Leucovorin", "Lipid emulsion",
    "Antivenom", "Botulism antitoxin", "Methylene blue", "Prussian blue", "Idarucizumab",
    "Andexanet alfa", "Hemodialysis", "Activated charcoal", "Levocarnitine"};
constexpr std::array routes{
    "Intravenous", "Oral", "Intramuscular", "Intravenous or oral", "Subcutaneous",
    "Inhaled", "Intravenous infusion"};

// A base interval in the given unit. writeNormalRanges scales both limits by one factor per row
// before they are printed.
struct AnalyteInfo
{
    const char *name;
    const char *category;
    double low;
    double high;
    // May be the empty string, as for INR; rangeText then leaves out the space as well. It may
    // hold non-ASCII characters such as µ and is read as UTF-8.
    const char *unit;
};
// Taken in turn and not drawn: 5,000 rows over 40 analytes give each of them 125 rows. The size
// must match the number of rows here, as for the drug classes.
constexpr std::array<AnalyteInfo, 40> analytes{{
    {"Sodium", "Electrolytes", 135, 145, "mmol/L"},
    {"Potassium", "Electrolytes", 3.5, 5.1, "mmol/L"},
    {"Chloride", "Electrolytes", 98, 107, "mmol/L"},
    {"Bicarbonate", "Electrolytes", 22, 29, "mmol/L"},
    {"Calcium", "Electrolytes", 2.15, 2.55, "mmol/L"},
    {"Magnesium", "Electrolytes", 0.7, 1.0, "mmol/L"},
    {"Phosphate", "Electrolytes", 0.8, 1.5, "mmol/L"},
    {"Glucose (fasting)", "Chemistry", 3.9, 5.6, "mmol/L"},
    {"Urea", "Renal function", 2.5, 7.8, "mmol/L"},
    {"Creatinine", "Renal function", 60, 110, "µmol/L"},
    {"Uric acid", "Chemistry", 200, 430, "µmol/L"},
    {"Total protein", "Chemistry", 60, 80, "g/L"},
    {"Albumin", "Chemistry", 35, 50, "g/L"},
    {"Bilirubin (total)", "Liver function", 3, 21, "µmol/L"},
    {"ALT", "Liver function", 7, 56, "U/L"},
    {"AST", "Liver function", 10, 40, "U/L"},
    {"Alkaline phosphatase", "Liver function", 44, 147, "U/L"},
    {"GGT", "Liver function", 9, 48, "U/L"},
    {"Total cholesterol", "Lipids", 3.0, 5.2, "mmol/L"},
    {"LDL cholesterol", "Lipids", 1.0, 3.0, "mmol/L"},
    {"HDL cholesterol", "Lipids", 1.0, 2.0, "mmol/L"},
    {"Triglycerides", "Lipids", 0.5, 1.7, "mmol/L"},
    {"Hemoglobin", "Hematology", 130, 175, "g/L"},
    {"Hematocrit", "Hematology", 0.40, 0.52, "L/L"},
    {"White cell count", "Hematology", 4.0, 11.0, "x10^9/L"},
    {"Platelet count", "Hematology", 150, 400, "x10^9/L"},
    {"Mean corpuscular volume", "Hematology", 80, 100, "fL"},
    {"Ferritin", "Iron studies", 30, 400, "µg/L"},
    {"Transferrin saturation", "Iron studies", 20, 50, "%"},
    {"TSH", "Endocrinology", 0.4, 4.0, "mIU/L"},
    {"Free T4", "Endocrinology", 9, 19, "pmol/L"},
    {"Cortisol (morning)", "Endocrinology", 140, 690, "nmol/L"},
    {"HbA1c", "Endocrinology", 20, 42, "mmol/mol"},
    {"C-reactive protein", "Inflammation", 0, 5, "mg/L"},
    {"ESR", "Inflammation", 0, 20, "mm/h"},
    {"Troponin T (high-sensitivity)", "Cardiac markers", 0, 14, "ng/L"},
    {"NT-proBNP", "Cardiac markers", 0, 125, "ng/L"},
    {"INR", "Coagulation", 0.8, 1.2, ""},
    {"aPTT", "Coagulation", 25, 35, "s"},
    {"Fibrinogen", "Coagulation", 2.0, 4.0, "g/L"},
}};
constexpr std::array groups{"Male", "Female", "Adult", "Child", "Newborn", "Pregnant", "Elderly"};
// Drawn without regard to the group, so a row may combine "Newborn" with "60+ years".
constexpr std::array phases{
    "0-1 month", "1-12 months", "1-5 years", "6-12 years", "13-17 years", "18-59 years",
    "60+ years", "Trimester 1", "Trimester 2", "Trimester 3"};
constexpr std::array specimens{"Serum", "Plasma", "Whole blood", "Urine", "Capillary blood", "CSF"};
constexpr std::array rangeConditions{
    "Chronic kidney disease", "Diabetes mellitus", "Pregnancy", "Liver cirrhosis",
    "Heart failure", "Hypothyroidism", "Dehydration", "Sepsis"};
constexpr std::array rangeNotes{
    "Values vary between laboratories.", "Fasting sample required.",
    "Avoid hemolysis during collection.", "Collect in the morning.",
    "Reference interval from local population.", "Repeat if results are borderline.",
    "Lower in the upright position.", "Interpret with the clinical picture."};

// No entry may be empty: writeAbbreviations reads the first letter of each word.
constexpr std::array termWords{
    "acute", "chronic", "arterial", "venous", "blood", "pressure", "cardiac", "output",
    "pulmonary", "renal", "hepatic", "function", "test", "syndrome", "disease", "failure",
    "infection", "respiratory", "distress", "intensive", "care", "unit", "emergency",
    "department", "magnetic", "resonance", "imaging", "computed", "tomography",
    "electrocardiogram", "history", "physical", "examination", "left", "right", "ventricular",
    "atrial", "fibrillation", "deep", "vein", "thrombosis", "myocardial", "infarction",
    "obstructive", "sleep", "apnea", "total", "parenteral", "nutrition", "range", "motion",
    "red", "white", "cell", "count", "by", "mouth", "twice", "daily", "as", "needed",
    "before", "meals", "at", "bedtime", "nothing", "every", "hours", "urinary", "tract"};

// Parallel to englishParts: the same index must mean the same body part in both lists, because
// writeGerman uses one index for both. Add, remove or move entries in pairs.
constexpr std::array germanStems{
    "Herz", "Lungen", "Nieren", "Leber", "Magen", "Darm", "Blut", "Haut", "Knochen",
    "Gelenk", "Muskel", "Nerven", "Gehirn", "Augen", "Ohren", "Hals", "Brust", "Bauch",
    "Rücken", "Schulter", "Hüft", "Knie", "Fuß", "Hand", "Zahn", "Kopf", "Gefäß", "Drüsen",
    "Schilddrüsen", "Bauchspeicheldrüsen", "Harn", "Gallen", "Milz", "Lymph", "Schleim",
    "Mittelohr", "Wirbel", "Rippen", "Becken", "Schädel"};
// Parallel to englishEndings in the same way. Forty stems with 28 endings give 1,120 compounds, so
// the 10,000 entries hold many terms more than once.
constexpr std::array germanEndings{
    "schmerz", "entzündung", "insuffizienz", "versagen", "krebs", "druck", "untersuchung",
    "operation", "blutung", "verletzung", "schwäche", "störung", "erkrankung", "geschwür",
    "bruch", "spiegelung", "funktion", "gewebe", "transplantation", "verkalkung",
    "vergrößerung", "lähmung", "infektion", "zyste", "stein", "ödem", "größe", "grippe"};
constexpr std::array englishParts{
    "heart", "lung", "kidney", "liver", "stomach", "bowel", "blood", "skin", "bone", "joint",
    "muscle", "nerve", "brain", "eye", "ear", "throat", "chest", "abdomen", "back",
    "shoulder", "hip", "knee", "foot", "hand", "tooth", "head", "vessel", "gland", "thyroid",
    "pancreas", "urinary", "gallbladder", "spleen", "lymph", "mucus", "middle ear",
    "vertebra", "rib", "pelvis", "skull"};
constexpr std::array englishEndings{
    "pain", "inflammation", "insufficiency", "failure", "cancer", "pressure", "examination",
    "surgery", "bleeding", "injury", "weakness", "disorder", "disease", "ulcer", "fracture",
    "endoscopy", "function", "tissue", "transplantation", "calcification", "enlargement",
    "paralysis", "infection", "cyst", "stone", "edema", "size", "influenza"};
// Strung together at random by sentence(), so the definitions have the length and letters of
// German text but no grammar or sense. The English definitions are drawn separately and do not
// translate them.
constexpr std::array germanWords{
    "der", "die", "das", "eine", "mit", "bei", "durch", "nach", "für", "über", "häufig",
    "selten", "akute", "chronische", "Beschwerden", "Behandlung", "Ursache", "Patienten",
    "Körper", "Gewebe", "Schmerzen", "Fieber", "Übelkeit", "Atemnot", "Ernährung",
    "Flüssigkeit", "Störung", "Funktion", "Organ", "Entzündung", "Verletzung", "Untersuchung",
    "Operation", "Therapie", "äußere", "innere", "größere", "Straße", "Maß", "Gefäße",
    "führt", "verursacht", "betrifft", "zeigt", "erfordert", "Überwachung", "Ärztin", "Arzt"};
constexpr std::array englishWords{
    "the", "a", "with", "in", "by", "after", "for", "of", "often", "rarely", "acute",
    "chronic", "symptoms", "treatment", "cause", "patients", "body", "tissue", "pain",
    "fever", "nausea", "breathlessness", "nutrition", "fluid", "disorder", "function",
    "organ", "inflammation", "injury", "examination", "surgery", "therapy", "outer", "inner",
    "larger", "vessels", "leads", "causes", "affects", "shows", "requires", "monitoring",
    "doctor"};

constexpr std::array noteTitles{
    "Ward visit", "BP check", "Discharge summary", "Medication review", "Follow-up call",
    "Lab results", "Handover", "Admission note", "Wound check", "Family meeting",
    "Pain assessment", "Fluid balance", "Night shift", "Teaching session", "Referral"};
// Drawn with word() and not distinct(), so a note can hold the same sentence twice.
constexpr std::array noteSentences{
    "Patient stable overnight, no new complaints.",
    "Blood pressure 142/88, repeat in the morning.",
    "Started on oral antibiotics, review culture results.",
    "Pain controlled with paracetamol 1 g every six hours.",
    "Discussed discharge plan with the family.",
    "Potassium 3.2 mmol/L, supplement given.",
    "Wound clean and dry, dressing changed.",
    "Mobilising with a frame, physiotherapy to review.",
    "ECG shows sinus rhythm, rate 78.",
    "Glucose profile within target range.",
    "Fluid balance positive by 800 mL.",
    "Awaiting CT report before the ward round.",
    "Allergy to penicillin confirmed with the patient.",
    "Follow-up in clinic in six weeks.",
    "Übergabe an den Spätdienst erfolgt.",
    "Temperature 38.4 °C at 22:00, blood cultures taken."};

// ---------------------------------------------------------------------------------------
// Writing

// Collects rows of one table and writes them in multi-row INSERT statements, so that the
// round trips to the server stay few. Values are always bound.
class BatchWriter
{
public:
    // The table is kept by reference and its columns by pointer, so the table must outlive the
    // writer. The connection is a handle: copies of a QSqlDatabase share one connection, so the
    // rows written here fall into the transaction that fill() has opened on it.
    BatchWriter(QSqlDatabase database, db::Dialect dialect, const db::Table &table)
        : m_database(std::move(database))
        , m_dialect(dialect)
        , m_table(table)
    {
        // The primary key is left out of the INSERT, so the database assigns it. The order
        // collected here is used both for the column names in the statement and for the bound
        // values, and must stay the same for both. At least one other column is needed, as the row
        // limit below divides by their number.
        for (const db::Column &column : table.columns) {
            if (column.type != db::ColumnType::PrimaryKey)
                m_columns << &column;
        }
        // SQLite allows 32766 bound values per statement, PostgreSQL 65535.
        m_rowsPerStatement = 4000 / int(m_columns.size());
    }

    // The map is keyed by column name. A column without an entry is stored as null, and an entry
    // whose name matches no column is dropped without a message, so a misspelled key shows up only
    // as nulls or as a failed NOT NULL constraint.
    void add(const QVariantMap &values)
    {
        for (const db::Column *column : m_columns)
            m_pending << stored(*column, values.value(column->name));
        // Sends the batch as soon as it is full, so between calls the pending rows stay below the
        // limit and flush() never sees more than m_rowsPerStatement.
        if (++m_pendingRows == m_rowsPerStatement)
            flush();
    }

    // Called by add() for full batches and by fill() once at the end for the remainder. The writer
    // has no destructor that does this: rows still pending when it goes away are lost.
    void flush()
    {
        // Happens when the row count is a multiple of the batch size: add() has already sent the
        // last batch. An INSERT without rows would not be valid SQL.
        if (m_pendingRows == 0)
            return;
        // A full batch has the same statement text each time, so it is prepared once and then only
        // bound anew. The remainder has another number of placeholders and needs a statement of
        // its own.
        QSqlQuery &query = m_pendingRows == m_rowsPerStatement ? m_full : m_partial;
        if (m_pendingRows != m_rowsPerStatement || !m_fullPrepared) {
            // The member starts out default-constructed and not tied to m_database, so a query on
            // this connection replaces it before the first prepare.
            query = QSqlQuery(m_database);
            if (!query.prepare(insertSql(m_pendingRows)))
                throw db::DatabaseError(query.lastError().text().simplified());
            if (m_pendingRows == m_rowsPerStatement)
                m_fullPrepared = true;
        }
        // Positions run row by row. With five columns, index 7 is 1 * 5 + 2, the third column of
        // the second row. A new round overwrites the values of the last one, as a full batch binds
        // every position.
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            query.bindValue(int(i), m_pending[i]);
        // An error leaves through the exception; fill() then rolls back the tables written so far
        // too.
        if (!query.exec())
            throw db::DatabaseError(query.lastError().text().simplified());
        // Counted only after the statement has succeeded. The batch is emptied here as well, so
        // the next add() starts at position 0.
        m_written += m_pendingRows;
        m_pending.clear();
        m_pendingRows = 0;
    }

    int written() const { return m_written; }

private:
    // For columns a and b and two rows of a table t this gives INSERT INTO t (a, b) VALUES
    // (?,?),(?,?).
    QString insertSql(int rows) const
    {
        QStringList names;
        for (const db::Column *column : m_columns)
            names << column->name;
        const QString oneRow = QLatin1Char('(') + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))
            + QLatin1Char(')');
        // Table and column names go into the text because SQL has no placeholders for identifiers;
        // they come from the table definitions, while the row contents are bound.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_table.name, names.join(QStringLiteral(", ")), QStringList(rows, oneRow).join(QLatin1Char(',')));
    }

    // The stored forms of the data store: booleans as 1/0 on SQLite, date-times as text.
    QVariant stored(const db::Column &column, const QVariant &value) const
    {
        // Must come before the conversions: a missing boolean would otherwise turn into 0, and a
        // missing date-time into the text of a default one. The null carries the type in which the
        // column is stored, which for date-times is text.
        if (value.isNull() || !value.isValid())
            return QVariant(column.type == db::ColumnType::Integer || column.type == db::ColumnType::Boolean
                                ? QMetaType::fromType<int>()
                                : QMetaType::fromType<QString>());
        // The date-times arrive wrapped in a QVariant, as writeNotes passes them, and are
        // unwrapped here; a QDateTime or a plain string in the map would not do in their place.
        if (column.type == db::ColumnType::DateTime)
            return value.value<UtcDateTime>().toStorageText();
        // On PostgreSQL the value falls through to the last line and is bound as a real boolean.
        if (column.type == db::ColumnType::Boolean && m_dialect == db::Dialect::SQLite)
            return value.toBool() ? 1 : 0;
        return value;
    }

    QSqlDatabase m_database;
    db::Dialect m_dialect;
    const db::Table &m_table;
    // Points into m_table.columns, without the primary key.
    QList<const db::Column *> m_columns;
    // 4000 divided by the number of columns, rounded down. Five columns give 800 rows, and so
    // 4,000 bound values; nine give 444 rows and 3,996 values. This stays well below the limits of
    // both databases.
    int m_rowsPerStatement = 1;
    // The waiting rows laid end to end: its size is m_pendingRows times the number of columns.
    QVariantList m_pending;
    int m_pendingRows = 0;
    // Rows sent without error, not rows committed; a later rollback does not lower it.
    int m_written = 0;
    QSqlQuery m_full;
    QSqlQuery m_partial;
    // Set after a successful prepare of m_full. The row limit never changes after construction, so
    // the statement stays valid for the life of the writer.
    bool m_fullPrepared = false;
};

// ---------------------------------------------------------------------------------------
// Content

QString icdCodeText(QChar chapter, int category, int sub, int leaf)
{
    // The category is padded to two digits: chapter A, category 7, sub 1, leaf 3 gives "A07.13".
    QString code = QStringLiteral("%1%2").arg(chapter).arg(category, 2, 10, QLatin1Char('0'));
    // -1 leaves a part out: sub = -1 and leaf = -1 give "A07", sub = 1 alone "A07.1". The dot
    // comes with sub, so a leaf needs a sub before it. Both must be single digits to keep the code
    // at five characters.
    if (sub >= 0)
        code += QLatin1Char('.') + QString::number(sub);
    if (leaf >= 0)
        code += QString::number(leaf);
    return code;
}

// Words longer than seven letters cut to five, as the abbreviated titles of the code set are.
QString shortened(const QString &description)
{
    QStringList words = description.split(QLatin1Char(' '));
    for (QString &w : words) {
        // The comma is set aside before measuring, so it neither counts towards the length nor
        // gets cut off. "pancreas," has eight letters and becomes "pancr,", while "abdomen," has
        // seven and stays whole.
        const bool comma = w.endsWith(QLatin1Char(','));
        const QString bare = comma ? w.chopped(1) : w;
        if (bare.size() > 7)
            w = bare.left(5) + (comma ? QStringLiteral(",") : QString());
    }
    return words.join(QLatin1Char(' '));
}

// 74,000 codes: 25 chapters of 100 three-character categories; each category has ten
// four-character codes and 18 or 19 five-character ones below its first two. Codes with
// codes below them are headers (not billable).
QStringList writeIcd10(BatchWriter &writer, Random &random)
{
    // Only codes without codes below them are collected; writeDiseases draws from this list, so a
    // disease never points at a header. It ends up with 66,500 codes: 20,000 of four characters
    // and 46,500 of five.
    QStringList billableCodes;
    // 25 letters, U being left out. The total of 74,000 depends on this number.
    const QString chapters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTVWXYZ");
    // Runs on across the chapters, whereas category starts again at 0 in each; the number of
    // leaves below depends on the running number.
    int categoryIndex = 0;
    int written = 0;
    for (const QChar chapter : chapters) {
        for (int category = 0; category < 100; ++category, ++categoryIndex) {
            // This makes the total come out. 2,500 categories with their ten four-character codes
            // are 27,500 rows; 1,500 * 19 + 1,000 * 18 leaves add 46,500, together 74,000. The
            // larger share falls to the first 15 chapters.
            const int leaves = categoryIndex < 1500 ? 19 : 18;
            // Drawn once per category and shared by the codes below it, so that a family of codes
            // reads as one condition. Separate statements also fix the order of the three draws.
            const QString qualifier = word(random, qualifiers);
            const QString condition = word(random, conditions);
            const QString site = word(random, sites);
            const QString categoryText = QStringLiteral("%1 %2 of %3").arg(qualifier, condition, site);
            // Writes one code and keeps the list of billable codes and the count in step with the
            // rows. About one code in twenty gets no short description.
            auto add = [&](const QString &code, const QString &description, bool billable) {
                writer.add({{QStringLiteral("code"), code},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("short_description"),
                             random.percent(95) ? shortened(description) : QVariant()},
                            {QStringLiteral("is_billable"), billable},
                            {QStringLiteral("level"), icd10_code_level(code)}});
                if (billable)
                    billableCodes << code;
                ++written;
            };
            add(icdCodeText(chapter, category, -1, -1), capitalized(categoryText), false);
            for (int sub = 0; sub < 10; ++sub) {
                const QString subText = QStringLiteral("%1, %2").arg(capitalized(categoryText), word(random, lateralities));
                // Codes with sub 0 and 1 get leaves below and are headers; 2 to 9 end here and are
                // billable.
                add(icdCodeText(chapter, category, sub, -1), subText, sub >= 2);
                if (sub >= 2)
                    continue;
                // sub * 10 + leaf numbers the leaves across both headers. With 18 leaves, sub 0
                // takes 0 to 9 and sub 1 takes 10 to 17, that is leaf digits 0 to 7; with 19 it
                // goes up to 8.
                for (int leaf = 0; leaf < 10 && (sub * 10 + leaf) < leaves; ++leaf)
                    add(icdCodeText(chapter, category, sub, leaf),
                        QStringLiteral("%1, %2").arg(subText, word(random, extensions)), true);
            }
        }
    }
    // Guards the arithmetic above against a change to the chapters, the loops or the constant. It
    // is checked only in builds with assertions enabled.
    Q_ASSERT(written == kIcd10Codes);
    return billableCodes;
}

// Draws the class first and builds the rest of the row around it. Brand names are pure invention,
// while the generic name carries the ending of its class.
void writeDrugs(BatchWriter &writer, Random &random)
{
    for (int i = 0; i < kDrugs; ++i) {
        const DrugClassInfo &drugClass = random.pick(drugClasses);
        QString brand;
        // The number of syllables is drawn once, in the loop's start value, and then counted down;
        // drawing it in the condition would change both the lengths and the random sequence.
        for (int s = random.between(2, 3); s > 0; --s)
            brand += word(random, syllables);
        QString generic;
        for (int s = random.between(1, 2); s > 0; --s)
            generic += word(random, syllables);
        // The ending comes last, after one or two syllables: "cor" and "pril" make "corpril".
        generic += QString::fromUtf8(drugClass.suffix);
        QStringList indications;
        // A repeated indication is skipped and not drawn again, so four draws may leave fewer than
        // four entries. The first one is always added, so the list is never empty.
        for (int n = random.between(1, 4); n > 0; --n) {
            const QString item = QString::fromUtf8(drugClass.indications[std::size_t(random.below(5))]);
            if (!indications.contains(item))
                indications << item;
        }
        const QString classification = QString::fromUtf8(drugClass.classification);
        // The classification may be null while the description still names it, since the
        // description uses the local text and not the stored column.
        writer.add({{QStringLiteral("name"), capitalized(brand)},
                    {QStringLiteral("generic_name"), random.percent(90) ? generic : QVariant()},
                    {QStringLiteral("classification"), random.percent(97) ? classification : QVariant()},
                    {QStringLiteral("description"),
                     QStringLiteral("%1 given as %2. Dose adjusted to renal function; review after %3 weeks.")
                         .arg(classification, word(random, forms))
                         .arg(random.between(2, 12))},
                    // Most indications are stored as list literals, some as plain text.
                    {QStringLiteral("indications"), random.percent(80) ? listLiteral(indications)
                                                                       : indications.join(QStringLiteral(", "))}});
    }
}

// icdCodes must not be empty, as the last column draws an index below its size. fill() therefore
// writes the ICD-10 codes first and hands their billable ones over.
void writeDiseases(BatchWriter &writer, Random &random, const QStringList &icdCodes)
{
    for (int i = 0; i < kDiseases; ++i) {
        const QString name = QStringLiteral("%1 %2 of %3").arg(word(random, qualifiers), word(random, conditions),
                                                               word(random, sites));
        // The words of an optional column are drawn only when its percent() succeeds, so the
        // number of draws varies from row to row; it is still the same on each run. Name, generic
        // name and description are drawn separately and need not speak of the same condition.
        writer.add({{QStringLiteral("name"), name},
                    {QStringLiteral("generic_name"),
                     random.percent(30) ? QStringLiteral("%1 %2").arg(capitalized(word(random, sites)),
                                                                      word(random, conditions))
                                        : QVariant()},
                    {QStringLiteral("description"),
                     QStringLiteral("A %1 condition affecting the %2.").arg(word(random, qualifiers).toLower(),
                                                                            word(random, sites))},
                    {QStringLiteral("causes"), listLiteral(distinct(random, causes, random.between(1, 3)))},
                    {QStringLiteral("symptoms"), random.percent(95)
                                                     ? listLiteral(distinct(random, symptoms, random.between(2, 6)))
                                                     : QVariant()},
                    {QStringLiteral("treatment"), listLiteral(distinct(random, treatments, random.between(1, 4)))},
                    {QStringLiteral("icd_code"), icdCodes[random.below(int(icdCodes.size()))]}});
    }
}

void writeAntidotes(BatchWriter &writer, Random &random)
{
    for (int i = 0; i < kAntidotes; ++i) {
        const QString toxin = word(random, toxins);
        QString brand;
        for (int s = random.between(2, 3); s > 0; --s)
            brand += word(random, syllables);
        // One or two antidotes, stored as a list literal even when there is only one.
        writer.add({{QStringLiteral("poison"), QStringLiteral("%1 (%2)").arg(toxin, capitalized(brand))},
                    {QStringLiteral("antidotes"), listLiteral(distinct(random, antidoteNames, random.between(1, 2)))},
                    {QStringLiteral("details"),
                     QStringLiteral("%1. Start within %2 hours of exposure; repeat after %3 minutes when symptoms persist.")
                         .arg(word(random, routes))
                         .arg(random.between(1, 24))
                         .arg(random.between(5, 60))}});
    }
}

QString rangeText(double low, double high, const char *unit)
{
    const QString u = QString::fromUtf8(unit);
    // The upper limit decides the decimals for both ends, so that they match: 3.5 and 5.1 print as
    // "3.50-5.10", 20 and 50 as "20.0-50.0", and 135 and 145 as "135-145".
    const int places = high < 10 ? 2 : (high < 100 ? 1 : 0);
    const QString text = QStringLiteral("%1-%2").arg(low, 0, 'f', places).arg(high, 0, 'f', places);
    // Without a unit the text ends after the number, with no trailing space.
    return u.isEmpty() ? text : text + QLatin1Char(' ') + u;
}

void writeNormalRanges(BatchWriter &writer, Random &random)
{
    for (int i = 0; i < kNormalRanges; ++i) {
        // Goes round the analytes by row number, so this choice takes nothing from the random
        // sequence.
        const AnalyteInfo &analyte = analytes[std::size_t(i % int(analytes.size()))];
        // Gives 0.85 to 1.15 in steps of 0.01. Both limits are multiplied by it, so the lower one
        // cannot overtake the upper. Potassium at 1.10 becomes 3.85-5.61 mmol/L. The divisor must
        // stay a floating-point number; 100 would divide as integers and always give 0.
        const double spread = 0.85 + random.below(31) / 100.0; // group-specific shift
        const bool hasGroup = random.percent(85);
        // The second range uses the same spread as the first: potassium at 1.10 gives 69.3 and
        // 100.98 after the factor 18, printed as "69-101 mg/dL" because the upper limit has passed
        // 100. Its percent() is reached only for analytes in mmol/L, as && stops at the unit
        // comparison; qstrcmp compares the text, where == would compare pointers.
        writer.add({{QStringLiteral("category"), random.percent(98) ? QString::fromUtf8(analyte.category) : QVariant()},
                    {QStringLiteral("analyte"), random.percent(99) ? QString::fromUtf8(analyte.name) : QVariant()},
                    {QStringLiteral("sex_or_group"), hasGroup ? word(random, groups) : QVariant()},
                    {QStringLiteral("age_or_phase"), random.percent(60) ? word(random, phases) : QVariant()},
                    {QStringLiteral("specimen"), word(random, specimens)},
                    {QStringLiteral("value_range"), rangeText(analyte.low * spread, analyte.high * spread, analyte.unit)},
                    // The conventional units beside the SI ones, where a laboratory gives both.
                    {QStringLiteral("alt_range"), qstrcmp(analyte.unit, "mmol/L") == 0 && random.percent(60)
                                                      ? rangeText(analyte.low * spread * 18, analyte.high * spread * 18, "mg/dL")
                                                      : QVariant()},
                    {QStringLiteral("medical_condition"), random.percent(12) ? word(random, rangeConditions) : QVariant()},
                    {QStringLiteral("notes"), random.percent(25) ? word(random, rangeNotes) : QVariant()}});
    }
}

void writeAbbreviations(BatchWriter &writer, Random &random)
{
    for (int i = 0; i < kAbbreviations; ++i) {
        // Two to five words, drawn independently, so a term can repeat a word.
        QStringList words;
        for (int n = random.between(2, 5); n > 0; --n)
            words << word(random, termWords);
        // Built from the first letters: "deep vein thrombosis" gives DVT.
        QString abbreviation;
        for (const QString &w : words)
            abbreviation += w.at(0).toUpper();
        // Turns DVT into "d.v.t.". The second test runs only for the remaining 85 percent, so 17
        // percent of the rows get a digit, such as DVT4, and about 68 percent stay plain.
        if (random.percent(15)) { // the Latin style: lower case with full stops
            QString dotted;
            for (const QChar c : abbreviation)
                dotted += c.toLower() + QStringLiteral(".");
            abbreviation = dotted;
        } else if (random.percent(20)) {
            // The digit is part of the abbreviation only; the term does not mention it.
            abbreviation += QString::number(random.between(1, 9));
        }
        writer.add({{QStringLiteral("abbreviation"), abbreviation},
                    {QStringLiteral("term"), capitalized(words.join(QLatin1Char(' ')))}});
    }
}

// The auto parameter makes this a template, since each vocabulary is an array type of its own
// size. words should be at least 1: with 0 the result is a lone full stop.
QString sentence(Random &random, const auto &vocabulary, int words)
{
    QStringList chosen;
    for (int n = 0; n < words; ++n)
        chosen << word(random, vocabulary);
    return capitalized(chosen.join(QLatin1Char(' '))) + QLatin1Char('.');
}

void writeGerman(BatchWriter &writer, Random &random)
{
    for (int i = 0; i < kGermanEntries; ++i) {
        // Indexes are drawn here instead of words, because the same two numbers must select the
        // English half of the pair.
        const int stem = random.below(int(germanStems.size()));
        const int ending = random.below(int(germanEndings.size()));
        const QString german = QString::fromUtf8(germanStems[std::size_t(stem)])
            + QString::fromUtf8(germanEndings[std::size_t(ending)]);
        // Stem 0 and ending 0 give "Herzschmerz" above and "heart pain" here. The bounds come from
        // the German lists, so the English ones must be at least as long.
        const QString english = QStringLiteral("%1 %2").arg(QString::fromUtf8(englishParts[std::size_t(stem)]),
                                                             QString::fromUtf8(englishEndings[std::size_t(ending)]));
        writer.add({{QStringLiteral("german_term"), german},
                    {QStringLiteral("english_term"), random.percent(90) ? english : QVariant()},
                    {QStringLiteral("german_definition"),
                     random.percent(85) ? sentence(random, germanWords, random.between(6, 16)) : QVariant()},
                    {QStringLiteral("english_definition"),
                     random.percent(85) ? sentence(random, englishWords, random.between(6, 16)) : QVariant()}});
    }
}

void writeNotes(BatchWriter &writer, Random &random)
{
    // Times are handled as whole microseconds since the epoch, so the offsets below are plain
    // additions.
    const qint64 start = UtcDateTime::fromParts(2022, 1, 1, 0, 0, 0, 0).microsecondsSinceEpoch();
    // The first factor is 64-bit, which carries the whole product: 94,608,000,000,000 microseconds
    // would not fit an int. It counts 1,095 days, and as 2024 is a leap year the created times end
    // just before 31 December 2024.
    const qint64 threeYears = qint64(3) * 365 * 24 * 3600 * 1'000'000;
    for (int i = 0; i < kNotes; ++i) {
        // next() is used directly because the span is far beyond the int range of below().
        const qint64 created = start + qint64(random.next() % quint64(threeYears));
        // Three notes in ten were never edited and carry equal times. The others lie up to 90 days
        // later, so updated_at is never before created_at, though it can fall after the three
        // years.
        const qint64 updated = random.percent(30)
            ? created
            : created + qint64(random.next() % quint64(qint64(90) * 24 * 3600 * 1'000'000));
        QStringList content;
        for (int n = random.between(1, 4); n > 0; --n)
            content << word(random, noteSentences);
        // The running number makes each title different, as in "Ward visit 1". About three notes
        // in a hundred get an empty text as content, which is not the same as null: stored()
        // passes it on as text. The times are wrapped with fromValue so that stored() can take
        // them out again.
        writer.add({{QStringLiteral("title"), QStringLiteral("%1 %2").arg(word(random, noteTitles)).arg(i + 1)},
                    {QStringLiteral("content"), random.percent(97) ? content.join(QLatin1Char(' ')) : QString(QLatin1String(""))},
                    {QStringLiteral("created_at"), QVariant::fromValue(UtcDateTime::fromMicroseconds(created))},
                    {QStringLiteral("updated_at"), QVariant::fromValue(UtcDateTime::fromMicroseconds(updated))}});
    }
}

// The tables this tool fills, and the counts it expects to find empty.
const QList<const db::Table *> &filledTables()
{
    // fill() checks exactly these tables before writing. A table added to the writing part must be
    // added here too, or its existing rows would go unnoticed.
    static const QList<const db::Table *> tables{
        &db::ICD10Code::table(),          &db::Drug::table(),           &db::Disease::table(),
        &db::Antidote::table(),           &db::MedicalNormalRange::table(),
        &db::MedicalAbbreviation::table(), &db::MedicalGerman::table(), &db::Note::table()};
    return tables;
}

// Creates the missing tables and writes all rows in one transaction.
void fill(db::Engine &engine)
{
    // Comes before the counts, which need the tables to exist. It also runs before the transaction
    // below, so a later rollback is not what removes tables created here.
    db::create_missing_tables(engine);
    {
        // The block ends the session before the transaction begins.
        db::Session session(engine);
        for (const db::Table *table : filledTables()) {
            // One filled table is enough to refuse the whole run, and no row has been written by
            // then.
            if (session.count(*table) != 0)
                throw db::DatabaseError(QStringLiteral("table %1 already holds rows; the generator fills empty tables only")
                                            .arg(table->name));
        }
    }
    // A handle to the engine's connection; the copies given to the writers refer to the same one,
    // so this one transaction covers the rows of the eight tables.
    QSqlDatabase database = engine.connection();
    if (!database.transaction())
        throw db::DatabaseError(database.lastError().text().simplified());
    try {
        // Shared by the tables below. Their order is part of the result: swapping two lines would
        // change the content, even though each table kept its row count.
        Random random(kSeed);
        // Gives each table a writer of its own, with statements fitted to its columns, and sends
        // the unfinished last batch before reading the count. The rows are not yet committed when
        // the line is printed.
        auto writeTable = [&](const db::Table &table, const std::function<void(BatchWriter &)> &write) {
            BatchWriter writer(database, engine.dialect(), table);
            write(writer);
            writer.flush();
            print_line(QStringLiteral("  %1: %2 rows").arg(table.name).arg(writer.written()));
        };
        // Carries the codes from the first table to the third. It lives outside the lambdas
        // because the writer of the first table is gone by then.
        QStringList billable;
        writeTable(db::ICD10Code::table(), [&](BatchWriter &w) { billable = writeIcd10(w, random); });
        writeTable(db::Drug::table(), [&](BatchWriter &w) { writeDrugs(w, random); });
        // Needs the list from writeIcd10, so it cannot move above that line.
        writeTable(db::Disease::table(), [&](BatchWriter &w) { writeDiseases(w, random, billable); });
        writeTable(db::Antidote::table(), [&](BatchWriter &w) { writeAntidotes(w, random); });
        writeTable(db::MedicalNormalRange::table(), [&](BatchWriter &w) { writeNormalRanges(w, random); });
        writeTable(db::MedicalAbbreviation::table(), [&](BatchWriter &w) { writeAbbreviations(w, random); });
        writeTable(db::MedicalGerman::table(), [&](BatchWriter &w) { writeGerman(w, random); });
        writeTable(db::Note::table(), [&](BatchWriter &w) { writeNotes(w, random); });
        if (!database.commit())
            throw db::DatabaseError(database.lastError().text().simplified());
    } catch (...) {
        // Catches any exception, a failed commit included, so that the tables are left either all
        // filled or without these rows. The original error travels on to main() for its message.
        database.rollback();
        throw;
    }
    // The server's planner would otherwise guess at the new tables' contents until its
    // background analyse comes round, and the first measurements would differ from the rest.
    if (engine.dialect() == db::Dialect::PostgreSQL) {
        // Runs after the commit. If it fails, the run ends with an error, but the rows stay, and a
        // second run would refuse the filled tables.
        QSqlQuery analyse(database);
        if (!analyse.exec(QStringLiteral("ANALYZE")))
            throw db::DatabaseError(analyse.lastError().text().simplified());
    }
}

int generateSqlite(const QString &output)
{
    const QFileInfo target(output);
    // Checked first, so that a long run does not end in a refusal. The rename at the end is the
    // second guard.
    if (target.exists()) {
        print_error(QStringLiteral("%1 exists already; it is left alone.").arg(output));
        return 1;
    }
    // Next to the target and not in a temporary directory, so that the final move stays within one
    // directory and needs no copy.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial");
    // Clears what an interrupted run may have left; its rows would otherwise make fill() refuse
    // the file.
    QFile::remove(partial);
    // A leftover journal must go with its database: SQLite would take it for an interrupted
    // transaction of the new file and try to roll that back.
    QFile::remove(partial + QStringLiteral("-journal"));
    try {
        // The engine lives only inside this try block, so it is destroyed before the file is
        // renamed, and on an error before the handler deletes the file.
        db::ConnectionTarget connection;
        connection.dialect = db::Dialect::SQLite;
        connection.sqlitePath = partial;
        connection.url = QStringLiteral("sqlite:///") + partial;
        db::Engine engine(connection);
        fill(engine);
    } catch (...) {
        // A half-filled database never reaches the target name. The exception is passed on, so the
        // message and the exit status come from main().
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
    // QFile::rename does not overwrite, so a file that has appeared under the target name during
    // the run is kept. In that case the new database is discarded and the run fails.
    if (!QFile::rename(partial, target.absoluteFilePath())) {
        QFile::remove(partial);
        print_error(QStringLiteral("cannot move the new database to %1").arg(output));
        return 1;
    }
    return 0;
}

int generateFromSettings()
{
    // The target may be an existing database, so there is no temporary file to throw away here;
    // the empty-table check and the transaction in fill() protect it instead.
    db::Engine engine(db::build_connection_target());
    fill(engine);
    return 0;
}

const char *const kUsage = "usage: caliora-generate-large-db --output FILE\n"
                           "       caliora-generate-large-db --settings";

} // namespace

// Exit status 0 means the database is complete, 1 a failed run and 2 a wrong command line.
int main(int argc, char *argv[])
{
    // Must exist before arguments() is called and before Qt loads its database drivers, which are
    // plugins.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        QString where;
        // The first argument is the program's own name, so --output FILE makes three and
        // --settings two. Extra arguments lead to the usage text and are not ignored.
        if (args.size() == 3 && args[1] == QLatin1String("--output")) {
            where = args[2];
            print_line(QStringLiteral("Generating %1").arg(where));
            status = generateSqlite(args[2]);
        } else if (args.size() == 2 && args[1] == QLatin1String("--settings")) {
            where = QStringLiteral("the database of the settings store");
            print_line(QStringLiteral("Generating into %1").arg(where));
            status = generateFromSettings();
        } else {
            print_error(QString::fromLatin1(kUsage));
            return 2;
        }
        // generateSqlite reports its own refusals and returns 1, so the closing line must not
        // follow them.
        if (status == 0)
            print_line(QStringLiteral("Done in %1 s.").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
        return status;
    } catch (const std::exception &error) {
        // Errors thrown while generating arrive here after the rollback and the removal of the
        // partial file, so only the message remains to be printed.
        print_error(error_text(error));
        return 1;
    }
}
