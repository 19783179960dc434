#include "LignesListe.h"

#include "Database.h"
#include "NameCollation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace sotrix {

QByteArrayView LignesListe::lu(int i) const {
    const qsizetype debut = i > 0 ? fins_[size_t(i - 1)] : 0;
    return QByteArrayView(noms_).sliced(debut, fins_[size_t(i)] - debut);
}

QByteArrayView LignesListe::nom(int row) const { return lu(ordre_[size_t(row)]); }

namespace {

// A name being sorted: eight bytes of its key from the depth reached, as two big-endian
// halves (twelve bytes in all, for a million names), and where it was read.
struct Morceau {
    std::uint32_t haut, bas;
    int lue;
    bool operator==(const Morceau& o) const { return haut == o.haut && bas == o.bas; }
    bool operator<(const Morceau& o) const { return haut != o.haut ? haut < o.haut : bas < o.bas; }
};

// The keys of the names read, one after another.
struct Cles {
    std::string octets;
    std::vector<size_t> fins;

    size_t debut(int i) const { return i > 0 ? fins[size_t(i - 1)] : 0; }
    size_t taille(int i) const { return fins[size_t(i)] - debut(i); }
    void huitOctets(Morceau& m, size_t profondeur) const {
        const size_t d = debut(m.lue) + profondeur, f = fins[size_t(m.lue)];
        std::uint64_t v = 0;
        for (size_t k = 0; k < 8; ++k) v = (v << 8) | (d + k < f ? static_cast<unsigned char>(octets[d + k]) : 0u);
        m.haut = std::uint32_t(v >> 32);
        m.bas = std::uint32_t(v);
    }
};

// How many bytes every key begins with.
size_t prefixeCommun(const Cles& cles, const std::vector<Morceau>& morceaux) {
    if (morceaux.empty()) return 0;
    const char* premier = cles.octets.data() + cles.debut(morceaux.front().lue);
    size_t commun = cles.taille(morceaux.front().lue);
    for (const Morceau& m : morceaux) {
        const char* p = cles.octets.data() + cles.debut(m.lue);
        commun = std::min(commun, cles.taille(m.lue));
        size_t k = 0;
        while (k < commun && p[k] == premier[k]) ++k;
        commun = k;
    }
    return commun;
}

}  // namespace

// Each name gets its sort key once; the keys are sorted eight bytes at a time: the names
// that share the first eight are sorted again on the next eight, and so on, until they
// differ or end. No key begins another, so names whose key ends within equal bytes are
// equal names, put in key order.
std::vector<int> LignesListe::ordreDesNoms() const {
    const int n = int(cles_.size());
    std::vector<int> nuls;
    std::vector<Morceau> morceaux;
    Cles cles;
    cles.fins.resize(size_t(n));
    morceaux.reserve(size_t(n));
    cles.octets.reserve(size_t(noms_.size()) + size_t(n) * 8);
    for (int i = 0; i < n; ++i) {
        if (nuls_[size_t(i)]) {
            nuls.push_back(i);
        } else {
            const QByteArrayView nom = lu(i);
            ajouteCleNom(std::string_view(nom.data(), size_t(nom.size())), cles.octets);
            morceaux.push_back({0, 0, i});
        }
        cles.fins[size_t(i)] = cles.octets.size();
    }
    auto parCle = [this](int a, int b) { return cles_[size_t(a)] < cles_[size_t(b)]; };
    struct Tranche {
        size_t debut, fin, profondeur;
    };
    std::vector<Tranche> aTrier{{0, morceaux.size(), prefixeCommun(cles, morceaux)}};
    while (!aTrier.empty()) {
        const Tranche t = aTrier.back();
        aTrier.pop_back();
        const auto debut = morceaux.begin() + std::ptrdiff_t(t.debut), fin = morceaux.begin() + std::ptrdiff_t(t.fin);
        for (auto it = debut; it != fin; ++it) cles.huitOctets(*it, t.profondeur);
        std::sort(debut, fin);
        for (auto a = debut; a != fin;) {
            const auto b = std::find_if(a, fin, [a](const Morceau& m) { return !(m == *a); });
            if (b - a > 1) {
                if (cles.taille(a->lue) <= t.profondeur + 8)
                    std::sort(a, b, [&parCle](const Morceau& x, const Morceau& y) { return parCle(x.lue, y.lue); });
                else
                    aTrier.push_back({size_t(a - morceaux.begin()), size_t(b - morceaux.begin()), t.profondeur + 8});
            }
            a = b;
        }
    }
    std::sort(nuls.begin(), nuls.end(), parCle);
    std::vector<int> ordre = std::move(nuls);
    ordre.reserve(size_t(n));
    for (const Morceau& m : morceaux) ordre.push_back(m.lue);
    return ordre;
}

namespace {
// The key and the selected state of each row a query gives; a non-zero Selected is true.
struct Lecture {
    std::vector<qint64> cles;
    std::vector<bool> selectionnees;
    bool binaire = true;

    void ajoute(qint64 cle, qint64 selected) {
        cles.push_back(cle);
        selectionnees.push_back(selected != 0);
        if (selected != 0 && selected != 1) binaire = false;
    }
};
}  // namespace

LignesListe LignesListe::lit(Database& db, const QString& sql) {
    LignesListe l;
    Lecture lu;
    Statement st = db.prepare(sql);
    while (st.step()) {
        lu.ajoute(st.intValue(0), st.intValue(2));
        l.nuls_.push_back(st.isNull(1));
        l.noms_.append(st.utf8Value(1));
        l.fins_.push_back(l.noms_.size());
    }
    l.cles_ = std::move(lu.cles);
    l.clesCroissantes_ = std::is_sorted(l.cles_.begin(), l.cles_.end());
    l.selectionBinaire_ = lu.binaire;
    // Sorted here rather than by the query: one pass over the names in memory costs less
    // than the database's sorter over a million rows.
    l.ordre_ = l.ordreDesNoms();
    l.selection_ = BitsLignes(l.size(), false);
    for (int row = 0; row < l.size(); ++row)
        if (lu.selectionnees[size_t(l.ordre_[size_t(row)])]) l.selection_.set(row, true);
    return l;
}

int LignesListe::lueDe(qint64 cle) const {
    auto avant = [this](int i, qint64 k) { return cles_[size_t(i)] < k; };
    if (clesCroissantes_) {
        const auto it = std::lower_bound(cles_.begin(), cles_.end(), cle);
        return it != cles_.end() && *it == cle ? int(it - cles_.begin()) : -1;
    }
    if (parCle_.size() != cles_.size()) {
        parCle_.resize(cles_.size());
        for (size_t i = 0; i < parCle_.size(); ++i) parCle_[i] = int(i);
        std::sort(parCle_.begin(), parCle_.end(), [this](int a, int b) { return cles_[size_t(a)] < cles_[size_t(b)]; });
    }
    const auto it = std::lower_bound(parCle_.begin(), parCle_.end(), cle, avant);
    return it != parCle_.end() && cles_[size_t(*it)] == cle ? *it : -1;
}

int LignesListe::ligneDe(qint64 cle) const {
    const int i = lueDe(cle);
    if (i < 0) return -1;
    if (lignes_.size() != ordre_.size()) {
        lignes_.resize(ordre_.size());
        for (size_t row = 0; row < ordre_.size(); ++row) lignes_[size_t(ordre_[row])] = int(row);
    }
    return lignes_[size_t(i)];
}

LignesListe lignesWaypoints(Database& db) {
    return LignesListe::lit(db, QStringLiteral("select Id_point, Nom, Selected from Points where Trace = 0"));
}

LignesListe lignesTraces(Database& db) {
    return LignesListe::lit(db, QStringLiteral("select Id_trace, Nom, Selected from Trace"));
}

}  // namespace sotrix
