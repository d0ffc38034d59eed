load Vuzuz
