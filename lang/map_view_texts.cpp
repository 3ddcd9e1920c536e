/*
 * Looks up the legend's fixed texts by key and language in one constant table, leaving the search
 * to the shared rowText.
 */
#include "lang/map_view_texts.h"

namespace trovela {

namespace {

// Local to this file, so rowText, declared in a header that does not know this type, has to be
// generic over the row type.
struct MapViewRow {
    MapViewText key;
    LanguageTexts texts;
};

// Each MapViewText has one row here; a new value needs its own. No text holds a placeholder, so
// callers can show them as they are.
constexpr MapViewRow rows[] = {
    {MapViewText::FoldTip,
     {"Свернуть или развернуть легенду", "Fold or unfold the legend",
      "Replier ou déplier la légende"}},
    {MapViewText::TypeTip,
     {"Показать или скрыть точки этого типа", "Show or hide the points of this type",
      "Afficher ou masquer les points de ce type"}},
    {MapViewText::ColourByType, {"Цвет по типу", "Colour by type", "Couleur selon le type"}},
    {MapViewText::ColourByHeight,
     {"Цвет по высоте (Y)", "Colour by height (Y)", "Couleur selon la hauteur (Y)"}},
    {MapViewText::ScaleTip,
     {"Наименьшая и наибольшая Y показанных точек", "Lowest and highest Y of the points shown",
      "Y la plus basse et la plus haute des points affichés"}},
    {MapViewText::CurrentLinks,
     {"Связи текущей точки", "Links of the point on show", "Liens du point affiché"}},
    {MapViewText::Marks,
     {"Отметить точки без входящих связей", "Mark points that no link reaches",
      "Marquer les points qu'aucun lien n'atteint"}},
    {MapViewText::Unreached,
     {"Ни одна связь не ведёт к точке", "No link leads to it", "Aucun lien n'y mène"}},
    {MapViewText::Unlinked, {"Нет ни одной связи", "No links at all", "Aucun lien"}},
};

} // namespace

// Gives back a view, not a copy; the table behind it is constant and has static storage.
std::string_view mapViewText(MapViewText text, char code) {
    return rowText(rows, text, code);
}

} // namespace trovela
