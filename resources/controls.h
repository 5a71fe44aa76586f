// Control ids of the page templates: read by the resource compiler for the templates and by
// the pages' code, so that the two can never disagree.
#ifndef RESOURCES_CONTROLS_H
#define RESOURCES_CONTROLS_H

// The common page chrome
#define IDC_BANNER_LINE 10008
#define IDC_BUTTON_LINE 10009
#define IDC_HEADING 10013
#define IDB_BANNER 102
#define IDC_BANNER_PICTURE 10036

// The welcome page
#define IDC_PREVIEW_LIST 10002
#define IDC_FILE_NAME 10003
#define IDC_CURSOR_COUNT 10004
#define IDC_TOTAL_SIZE 10005
#define IDC_CREDIT_LINE 10007
#define IDC_ABOUT 10029

// The about box (its subtitle is IDC_HEADING)
#define IDC_ABOUT_TITLE 10006
#define IDC_ABOUT_LINE 10010
#define IDC_ABOUT_WEBSITE 10030
#define IDC_ABOUT_AUTHOR 10031
#define IDC_ABOUT_TEXT 10032

// The information and agreement pages
#define IDC_PAGE_TEXT 10010
#define IDC_ACCEPT 10012

// The folder page
#define IDC_FOLDER_EDIT 10014
#define IDC_BROWSE 10015

// The copy page
#define IDC_COPY_PROGRESS 10016
#define IDC_COPY_FILE 10017
#define IDC_COPY_FOLDER 10018

// The completion page
#define IDC_VISIT_WEBSITE 10020
#define IDC_DONE_MESSAGE 10024
#define IDC_WEBSITE_FRAME 10026
#define IDC_WEBSITE_INVITATION 10027
#define IDC_POINTER_TEXT 10033
#define IDC_DONE_FOLDER 10034
#define IDC_POINTER_SETTINGS 10035

#endif
