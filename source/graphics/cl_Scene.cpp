#include "graphics/cl_Scene.h"
#include <tinyxml.h>

void cl_Scene::PickItemDebug(float x, float y, TiXmlElement* element)
{
    if (!element)
        return;
    element->SetDoubleAttribute("x", x);
    element->SetDoubleAttribute("y", y);
}
