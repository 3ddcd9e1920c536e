/*
 * Builds sentences around counts and point numbers in three languages. Counts go through a noun
 * table and the plural rules of each language, while the other texts are templates picked by enum
 * value and filled with their arguments. The note on shown links is put together by hand, because
 * its Russian noun follows a rule of its own. All functions work from constant tables and their
 * parameters alone, so they share no changing state.
 */
#include "lang/numbered_texts.h"

#include "lang/ui_texts.h"
#include "waypoint/checker.h"

#include <string_view>
#include <vector>

namespace trovela {

namespace {

/// A noun's forms: English and French singular and plural, Russian for one, few (2 to 4)
/// and many.
struct NounForms {
    // The key countText searches for; the order of rows in the table does not matter.
    CountedNoun noun;
    std::string_view englishOne, englishMany;
    std::string_view frenchOne, frenchMany;
    // Used for 1 and 21, for 2 to 4 and 22, and for 0, 5 to 20 and 25, in that order.
    std::string_view russianOne, russianFew, russianMany;
};

constexpr NounForms nouns[] = {
    {CountedNoun::Finding, "finding", "findings", "constat", "constats", "находка", "находки",
     "находок"},
    {CountedNoun::Error, "error", "errors", "erreur", "erreurs", "ошибка", "ошибки", "ошибок"},
    {CountedNoun::Link, "link", "links", "lien", "liens", "связь", "связи", "связей"},
};

// Picks the form only; countText writes the number in front of it.
std::string_view formFor(const NounForms& forms, std::int64_t count, char code) {
    // The form depends on the size and not the sign, so -2 takes the same form as 2.
    const std::int64_t n = count < 0 ? -count : count;
    switch (code) {
    case 'r': {
        // The last digit picks the form, but 11 to 14 are exceptions, so the last two digits are
        // needed too: 21 takes the singular, 11 does not; 22 takes the few form, 12 does not, and
        // neither does 112.
        const std::int64_t last = n % 10, lastTwo = n % 100;
        if (last == 1 && lastTwo != 11) {
            return forms.russianOne;
        }
        if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
            return forms.russianFew;
        }
        return forms.russianMany;
    }
    case 'f':
        // French keeps the singular for 0, where English below takes the plural.
        return n <= 1 ? forms.frenchOne : forms.frenchMany;
    default:
        return n == 1 ? forms.englishOne : forms.englishMany;
    }
}

std::string_view textIn(const LanguageTexts& texts, char code) {
    return texts.forCode(code).value_or(std::string_view{});
}

std::string filled(const LanguageTexts& texts, char code, std::vector<std::string> arguments) {
    return fillTemplate(textIn(texts, code), arguments);
}

/// The genitive plural after "из" reads as the Russian forms after a count do, but its
/// singular is the genitive: "из 21 связи".
std::string_view russianLinksOf(std::int64_t total) {
    return total % 10 == 1 && total % 100 != 11 ? "связи" : "связей";
}

} // namespace

std::string countText(std::int64_t count, CountedNoun noun, char code) {
    for (const NounForms& forms : nouns) {
        if (forms.noun == noun) {
            return std::to_string(count) + " " + std::string(formFor(forms, count, code));
        }
    }
    // A noun without a row still gives the bare number.
    return std::to_string(count);
}

std::string findingsCountText(std::int64_t findings, std::int64_t errors, char code) {
    return countText(findings, CountedNoun::Finding, code) + ", " +
           countText(errors, CountedNoun::Error, code);
}

// Only the Russian noun changes, and it follows total, not shown: "16 из 20 связей" but "16 из 21
// связи". The other two languages use a fixed plural.
std::string linksShownText(std::int64_t shown, std::int64_t total, char code) {
    const std::string s = std::to_string(shown), t = std::to_string(total);
    switch (code) {
    case 'r':
        return "Показаны " + s + " из " + t + " " + std::string(russianLinksOf(total));
    case 'f':
        return s + " liens affichés sur " + t;
    default:
        return s + " of " + t + " links shown";
    }
}

std::string linkListText(LinkListText text, char code,
                         std::initializer_list<std::string> arguments) {
    // In the order of LinkListText.
    static constexpr LanguageTexts texts[] = {
        {"Удаление связи", "Delete link", "Suppression d'un lien"},
        {"Какую связь точки %1 удалить?", "Which link of point %1 shall be deleted?",
         "Quel lien du point %1 faut-il supprimer ?"},
        {"%1: в точку %2, расстояние %3", "%1: to point %2, distance %3",
         "%1 : vers le point %2, distance %3"},
        {"У точки %1 нет связей.", "Point %1 has no links.", "Le point %1 n'a aucun lien."},
    };
    // The enum value is the index into the table, so a value added to or moved within LinkListText
    // needs the same change in the rows; a mismatch in order would show the wrong text without any
    // error.
    return filled(texts[static_cast<std::size_t>(text)], code, arguments);
}

std::string samePointText(SamePointText text, char code, std::int64_t before, std::int64_t now) {
    // In the order of SamePointText.
    static constexpr LanguageTexts texts[] = {
        {"Точка %1 осталась на своём месте.", "Point %1 is still point %1.",
         "Le point %1 est toujours le point %1."},
        {"Точка %1 теперь точка %2.", "Point %1 is now point %2.",
         "Le point %1 est maintenant le point %2."},
        {"Точки %1 в прежнем виде рядом больше нет: показана точка %2.",
         "Point %1 as it was is no longer near its place: point %2 is shown.",
         "Le point %1 tel qu'il était n'est plus près de sa place : le point %2 est affiché."},
    };
    // Both numbers are passed whatever the text; Kept uses only before. Moved with 12 and 11 gives
    // "Point 12 is now point 11."
    return filled(texts[static_cast<std::size_t>(text)], code,
                  {std::to_string(before), std::to_string(now)});
}

std::string mapMenuText(MapMenuText text, char code, std::int64_t first, std::int64_t second) {
    // In the order of MapMenuText.
    static constexpr LanguageTexts texts[] = {
        {"Показать точку %1", "Show point %1", "Afficher le point %1"},
        {"Добавить связь из точки %1 в точку %2", "Add link from point %1 to point %2",
         "Ajouter un lien du point %1 au point %2"},
    };
    // ShowPoint has no %2, so the default 0 of second never appears in its text.
    return filled(texts[static_cast<std::size_t>(text)], code,
                  {std::to_string(first), std::to_string(second)});
}

} // namespace trovela
