/*
 * Gives a scene object a minimap icon: OnStart creates the image once, and OnLateUpdate then
 * passes the object's transform to the UI.
 */
#include "ui/Blip.h"

#include "platform/core/World.h"
#include "ui/UIManager.h"

using namespace platform;

void Blip::OnStart() {
    UIManager* ui = GetWorld().FindFirst<UIManager>();
    uiManager = Handle<UIManager>(ui);
    // An image supplied beforehand is kept, and it is not registered a second time here.
    if (ui == nullptr || !icon || ui->CharacterUI.mapMask.Empty() || !blipImage.image.Empty()) return;
    Handle<UIRawImage> image;
    blipImage = UIHelper::CreateNewBlip(*ui, image, icon, Color::White(), "Blip Item", true);
    if (!blipImage.image.Empty()) ui->allMinimapImages.push_back(blipImage);
}

void Blip::OnLateUpdate() {
    UIManager* ui = uiManager.Get();
    if (ui == nullptr || blipImage.image.Empty() || ui->CharacterUI.mapMask.Empty()) return;
    ui->SetBlip(GetTransform(), rotateWithObject ? "positionAndRotation" : "positionOnly", &blipImage, nullptr);
}
