play Vuzuz
