/*
 * Reads the texts and screen places of live GTK widgets, so that a test can check what a dialog
 * shows. One recursive walk serves both the collecting of texts and the search for a widget by its
 * label. The widgets handed back are borrowed pointers with no reference taken, so they hold only
 * while their window lives.
 */
#include "gui/support/gtk_texts.h"

#include <functional>

namespace orvane::test {

namespace {

// Null and empty texts are dropped; the rest are copied, so the caller may free its string right
// after.
void add(std::vector<std::string>& out, const char* text) {
    if (text && *text) out.emplace_back(text);
}

// Every widget under `root`, internal children included (a dialog's own
// buttons and labels are internal).
void each_widget(GtkWidget* root, const std::function<void(GtkWidget*)>& visit) {
    visit(root);
    // A submenu is attached to its item rather than being its child, so the container walk below
    // would miss it.
    if (GTK_IS_MENU_ITEM(root)) {
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(root))) each_widget(submenu, visit);
    }
    if (GTK_IS_CONTAINER(root)) {
        // The children are gathered first, so that `visit` and the recursion run outside GTK's own
        // iteration.
        std::vector<GtkWidget*> children;
        gtk_container_forall(
            GTK_CONTAINER(root),
            [](GtkWidget* child, gpointer data) { static_cast<std::vector<GtkWidget*>*>(data)->push_back(child); },
            &children);
        for (GtkWidget* child : children) each_widget(child, visit);
    }
}

}  // namespace

std::vector<std::string> widget_texts(GtkWidget* root) {
    std::vector<std::string> out;
    each_widget(root, [&](GtkWidget* w) {
        if (GTK_IS_WINDOW(w)) add(out, gtk_window_get_title(GTK_WINDOW(w)));
        if (GTK_IS_LABEL(w)) add(out, gtk_label_get_text(GTK_LABEL(w)));
        // A button's words are in the label inside it (a stock button's own
        // label is the stock id), which the walk reaches.
        if (GTK_IS_ENTRY(w)) {
            add(out, gtk_entry_get_text(GTK_ENTRY(w)));
            add(out, gtk_entry_get_placeholder_text(GTK_ENTRY(w)));
        }
        if (GTK_IS_TREE_VIEW(w)) {
            for (guint i = 0; i < gtk_tree_view_get_n_columns(GTK_TREE_VIEW(w)); ++i) {
                GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(w), static_cast<gint>(i));
                if (gtk_tree_view_column_get_visible(column)) add(out, gtk_tree_view_column_get_title(column));
            }
        }
        if (GTK_IS_TEXT_VIEW(w)) {
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
            add(out, text);
            g_free(text);
        }
        if (gchar* tip = gtk_widget_get_tooltip_text(w)) {
            add(out, tip);
            g_free(tip);
        }
    });
    return out;
}

std::vector<GtkWidget*> mapped_toplevels() {
    std::vector<GtkWidget*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* i = all; i; i = i->next) {
        if (gtk_widget_get_mapped(GTK_WIDGET(i->data))) out.push_back(GTK_WIDGET(i->data));
    }
    g_list_free(all);
    return out;
}

GtkWidget* widget_showing(GtkWidget* root, const std::string& text) {
    // The first mapped label in walk order whose text matches exactly wins; the walk cannot stop
    // early, so later visits just return.
    GtkWidget* found = nullptr;
    each_widget(root, [&](GtkWidget* w) {
        if (found || !gtk_widget_get_mapped(w)) return;
        if (GTK_IS_LABEL(w) && text == gtk_label_get_text(GTK_LABEL(w))) found = w;
    });
    // The button around a label, where there is one.
    for (GtkWidget* w = found; w; w = gtk_widget_get_parent(w)) {
        if (GTK_IS_BUTTON(w)) return w;
        if (GTK_IS_WINDOW(w)) break;
    }
    return found;
}

wxRect gtk_screen_rect(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    // A widget without a window of its own reports its parent's, and its allocation is an offset
    // in that: origin (100, 50) and allocation (8, 12) give (108, 62). With its own window, the
    // origin is already the corner. The widget must be realized.
    if (!gtk_widget_get_has_window(widget)) {
        x += a.x;
        y += a.y;
    }
    return {x, y, a.width, a.height};
}

}  // namespace orvane::test
