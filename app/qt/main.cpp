#include "app/qt/CBaseTemplateApp.h"

int main(int argc, char** argv) {
    app::CBaseTemplateApp application;
    return application.Run(argc, argv);
}
