scene X_1015 ZScene9
